// Every command of nelumo-cli run in this process, as main() runs it, over the simulated
// switches of tests/data/lab/cli.conf on a fake segment and a clock that jumps to the loop's
// next wake-up: what it writes to standard output and error and its exit status, without a
// network namespace. The wire itself is the lab tests' business (LabCliTest, LabWatchTest).
#include "ConfigFile.h"
#include "FakeLan.h"
#include "LogText.h"
#include "MetricsReading.h"
#include "Sha256.h"
#include "VirtualLoopClock.h"
#include "cli/CommandLine.h"
#include "cli/tool/Commands.h"
#include "protocol/Commands.h"
#include "settings/EcfSettings.h"
#include "support/Golden.h"
#include "support/Hex.h"
#include "support/RequestText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nelumo {
namespace {

using test::AddressItem;
using test::Hex;
using test::kProductItem;
using test::LowerHex;
using test::SetHeader;
using test::TextItem;

constexpr uint32_t kSwitch61 = 0xC633643D; // 198.51.100.61
constexpr uint32_t kSwitch62 = 0xC633643E;
constexpr uint32_t kSwitch64 = 0xC6336440;

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Asks until the fact holds, a thousand times at most.
bool Eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 1000; ++i) {
        if (holds()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A file in memory holding the text, read from its start.
int MemoryFile(const std::string& text) {
    const int fd = memfd_create("stream", MFD_CLOEXEC);
    if (fd >= 0) {
        EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        lseek(fd, 0, SEEK_SET);
    }
    return fd;
}

std::string Contents(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    return text;
}

// The settings of the cfg folder the program is built with: where the switches listen.
test::FakeLanPorts PortsOf(const std::string& ecfPath) {
    const std::vector<uint8_t> image = test::ReadBytes(ecfPath);
    EcfSettings settings;
    EXPECT_EQ(ParseEcfImage(image.data(), image.size(), settings), 0) << ecfPath;
    test::FakeLanPorts ports;
    ports.headerTag = settings.headerTag;
    ports.agentPort = settings.agentPort;
    ports.trapPort = settings.groupPort;
    EXPECT_TRUE(ParseIpv4(settings.groupAddress, ports.group));
    return ports;
}

std::vector<agent::SwitchConfig> LabSwitches() {
    const agent::ConfigResult config = agent::ParseConfig(ReadText(test::TestData("lab/cli.conf")));
    EXPECT_TRUE(config.errors.empty());
    return config.switches;
}

struct Ran {
    int exit = -1;
    std::string out;
    std::string err;
};

struct CommandsInProcess : ::testing::Test {
    test::TempFolder cfg;
    test::TempFolder folder;
    test::FakeLan lan{LabSwitches(), PortsOf(std::string(NELUMO_CFG_FOLDER) + "/define.ecf")};
    test::VirtualLoopClock clock;
    sigset_t saved{};
    int files = 0;

    // A command blocks SIGINT and SIGTERM in its thread for good; the test's thread gets them
    // back after it.
    void SetUp() override {
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &saved), 0);
        std::filesystem::copy_file(std::string(NELUMO_CFG_FOLDER) + "/define.ecf",
                                   cfg.file("define.ecf"));
    }
    void TearDown() override { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

    cli::CommandContext Context(int in, int out, int err) {
        cli::CommandContext context{.in = in,
                                    .out = out,
                                    .err = err,
                                    .cfgFolder = cfg.path(),
                                    .socketFactory = lan.Factory(),
                                    .interfaces = test::FakeLan::Interfaces(),
                                    .clock = &clock};
        return context;
    }
    Ran Run(const cli::Invocation& invocation, const std::string& input = "") {
        const int in = MemoryFile(input);
        const int out = MemoryFile("");
        const int err = MemoryFile("");
        Ran ran;
        ran.exit = cli::ToInt(cli::RunCommand(invocation, Context(in, out, err)));
        ran.out = Contents(out);
        ran.err = Contents(err);
        for (const int fd : {in, out, err}) {
            close(fd);
        }
        return ran;
    }
    // The command line as main() takes it.
    Ran Cli(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<const char*> argv{"nelumo-cli"};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        const cli::ParseOutcome parsed = cli::ParseCommandLine(int(argv.size()), argv.data());
        if (!parsed.invocation) {
            Ran ran;
            ran.exit = cli::ToInt(parsed.exitCode);
            (parsed.exitCode == cli::ExitCode::Done ? ran.out : ran.err) = parsed.text;
            return ran;
        }
        return Run(*parsed.invocation, input);
    }
    std::string PasswordFile(const std::string& password, mode_t mode = 0600) {
        const std::string path = folder.file("password-" + std::to_string(files++));
        test::WriteBytes(path, std::vector<uint8_t>(password.begin(), password.end()));
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The switches' restarts go by the loop's clock, which jumps.
    void SwitchesKeepTheLoopsTime() {
        lan.SetClock([this] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                clock.Now().time_since_epoch())
                                .count());
        });
    }
    // A firmware image of that size at path, bytes no two neighbours alike.
    static std::vector<uint8_t> Image(const std::string& path, size_t size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = uint8_t(i * 7 + 3);
        }
        test::WriteBytes(path, bytes);
        return bytes;
    }
    // The signal comes to this thread (blocked here, so that the command's signalfd takes it)
    // as a request of that command goes out; command 0: at once.
    void SignalWhenSent(int signal, uint16_t command) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &one, nullptr), 0);
        const pthread_t self = pthread_self();
        if (command == 0) {
            ASSERT_EQ(pthread_kill(self, signal), 0);
            return;
        }
        lan.WhenSent(command, [self, signal] { pthread_kill(self, signal); });
    }
    std::string LastRequest(uint32_t address, uint16_t command) {
        return LowerHex(lan.LastRequest(address, command));
    }
};

TEST_F(CommandsInProcess, DiscoverShowAndBackupGiveTheLabsGoldenTexts) {
    const Ran json = Cli({"discover", "--json", "--timeout", "2"});
    EXPECT_EQ(json.exit, 0) << json.err;
    EXPECT_TRUE(test::SameAsGolden(json.out, "cli/discover.json"));
    EXPECT_EQ(json.err, "");
    const Ran table = Cli({"discover", "--timeout", "2"});
    EXPECT_EQ(table.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(table.out, "cli/discover.txt"));

    for (const char* target : {"198.51.100.61", "02:4E:4C:00:06:61", "024e4c000661"}) {
        SCOPED_TRACE(target);
        const Ran shown = Cli({"show", target, "--json"});
        EXPECT_EQ(shown.exit, 0) << shown.err;
        EXPECT_TRUE(test::SameAsGolden(shown.out, "cli/show.json"));
    }
    const Ran text = Cli({"show", "198.51.100.62"});
    EXPECT_EQ(text.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(text.out, "cli/show.txt"));

    const Ran backup = Cli({"backup", "--json", "--timeout", "2"});
    EXPECT_EQ(backup.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(backup.out, "cli/backup.json"));
}

// Each exit status with the message that explains it, as the lab's switches give them.
TEST_F(CommandsInProcess, EachExitStatusWithItsMessage) {
    const std::string admin = PasswordFile("admin\n");
    const std::string readable = PasswordFile("admin\n", 0644);
    const struct {
        std::vector<std::string> args;
        std::string input;
        int exit;
        std::string err;
    } cases[] = {
        {{"--password-file", admin, "set", "198.51.100.61", "--location", "rack 7"},
         "",
         0,
         "nelumo-cli: Set successful\n"},
        // The same password again, so that the cases after it still hold.
        {{"--password-file", admin, "password", "198.51.100.61", "--new-password-file", admin},
         "",
         0,
         "nelumo-cli: Set successful\n"},
        {{"--password-file", admin, "dhcp-refresh", "024e4c000662"},
         "",
         0,
         "nelumo-cli: Set successful\n"},
        // The switch refuses: its message.
        {{"--password-stdin", "set", "198.51.100.64", "--location", "x"},
         "admin\n",
         1,
         "nelumo-cli: Password error.\n"},
        {{"--password-stdin", "password", "198.51.100.64"},
         "admin\nfresh\n",
         1,
         "nelumo-cli: Password error.\n"},
        {{"--password-stdin", "dhcp-refresh", "198.51.100.64"},
         "admin\n",
         1,
         "nelumo-cli: Password error.\n"},
        // The launcher refuses a switch of another protocol, with the window's text.
        {{"--password-file", admin, "set", "024e4c000663", "--location", "x"},
         "",
         1,
         "nelumo-cli: Agent protocol version not supported.\n"},
        {{"show"},
         "",
         2,
         "nelumo-cli: a TARGET is needed, or --targets-file FILE or --all\nRun \"nelumo-cli show "
         "--help\" for more information.\n"},
        {{"--password-file", admin, "set", "198.51.100.61", "--gateway", "203.0.113.9"},
         "",
         2,
         "nelumo-cli: Gateway and IP addresses are not in the same subnet.\n"},
        {{"set", "198.51.100.61", "--location", "x"},
         "",
         2,
         "nelumo-cli: A password is needed: give --password-file FILE or --password-stdin, or "
         "run on a terminal.\n"},
        {{"--password-stdin", "password", "198.51.100.61"},
         "admin\n" + std::string(21, 'x') + "\n",
         2,
         "nelumo-cli: Password must be 1-20 characters long.\n"},
        {{"show", "198.51.100.99"},
         "",
         3,
         "nelumo-cli: The switch 198.51.100.99 did not answer.\n"},
        {{"--password-file", admin, "set", "198.51.100.99", "--location", "x"},
         "",
         3,
         "nelumo-cli: The switch at 198.51.100.99 did not answer.\n"},
        {{"--password-file", admin, "set", "02:4e:4c:00:06:99", "--location", "x"},
         "",
         3,
         "nelumo-cli: No switch with the MAC 024e4c000699 answered.\n"},
        {{"--password-file", folder.file("missing"), "set", "198.51.100.61", "--location", "x"},
         "",
         4,
         "nelumo-cli: cannot open the password file " + folder.file("missing") +
             ": No such file or directory\n"},
        {{"--password-file", readable, "set", "198.51.100.61", "--location", "rack 8"},
         "",
         0,
         "nelumo-cli: warning: " + readable +
             " is readable by others (mode 0644); make it 0600\nnelumo-cli: Set successful\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        SCOPED_TRACE(line);
        const Ran ran = Cli(c.args, c.input);
        EXPECT_EQ(ran.exit, c.exit);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(ran.out, "");
    }
    // Nothing went to the switch that had to stay untouched.
    EXPECT_EQ(LastRequest(0xC633643F, CMD_SET_BROADCAST), "");
}

// A switch that refuses what it was sent, with its status, and one whose answer is lost:
// the switch's words, or the silence's, and their exit statuses.
TEST_F(CommandsInProcess, ARefusalOrASilenceAfterTheRequest) {
    const std::string admin = PasswordFile("admin\n");
    ASSERT_TRUE(lan.Change(kSwitch61, [](agent::SwitchConfig& sw) { sw.dhcpRefreshFails = true; }));
    const struct {
        std::vector<std::string> args;
        bool lost; // the answer to the request is lost on its way back
        int exit;
        std::string err;
    } cases[] = {
        {{"dhcp-refresh", "198.51.100.61"}, false, 1, "nelumo-cli: Dhcp refresh fail\n"},
        // A trap receiver outside the switch's reach.
        {{"set", "198.51.100.61", "--trap-ip", "192.0.2.1"},
         false,
         1,
         "nelumo-cli: Parameters error\n"},
        // The five seconds of waiting pass on the fake clock.
        {{"set", "198.51.100.61", "--location", "x"},
         true,
         3,
         "nelumo-cli: The switch did not answer.\n"},
        {{"password", "198.51.100.61", "--new-password-file", PasswordFile("admin\n")},
         true,
         3,
         "nelumo-cli: The switch did not answer.\n"},
        {{"dhcp-refresh", "198.51.100.61"}, true, 3, "nelumo-cli: The switch did not answer.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.lost ? ", lost" : ""));
        lan.LoseAnswersTo(c.lost ? CMD_SET_UNICAST : 0);
        const int before = lan.Sent(CMD_SET_UNICAST);
        std::vector<std::string> args{"--password-file", admin};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.exit, c.exit);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(lan.Sent(CMD_SET_UNICAST), before + 1);
    }
}

// The requests of set, password and dhcp-refresh are the window's, byte for byte (the lab's
// expectations).
TEST_F(CommandsInProcess, RequestsAreTheWindowsBytes) {
    const std::string admin = PasswordFile("admin\r\n");
    const char* mac61 = "02 4e 4c 00 06 61";
    const char* mac62 = "02 4e 4c 00 06 62";
    const struct {
        std::vector<std::string> args;
        uint32_t ip;
        uint16_t command;
        std::string request;
    } cases[] = {
        {{"set", "198.51.100.61", "--system-name", "core-61"},
         kSwitch61,
         CMD_SET_UNICAST,
         SetHeader(CMD_SET_UNICAST, mac61, 0) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "core-61") + TextItem(3, "rack 6") + AddressItem(4, "c6 33 64 3d") +
             AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 01 2c"},
        {{"set", "02-4e-4c-00-06-62", "--location", "bench"},
         kSwitch62,
         CMD_SET_BROADCAST,
         SetHeader(CMD_SET_BROADCAST, mac62, 0) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "edge-62") + TextItem(3, "bench") + AddressItem(4, "c6 33 64 3e") +
             AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 00 78"},
        {{"dhcp-refresh", "024e4c000662"},
         kSwitch62,
         CMD_SET_BROADCAST,
         SetHeader(CMD_SET_BROADCAST, mac62, 0, true) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "edge-62") + TextItem(3, "bench") + AddressItem(4, "00 00 00 00") +
             AddressItem(6, "00 00 00 00") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "00 00 00 00") + "00 0a 00 06 00 01 00 16 00 08 00 00 00 78"},
        {{"password", "198.51.100.61", "--new-password-file", PasswordFile("Qx7-fresh-61\n")},
         kSwitch61,
         CMD_SET_UNICAST,
         SetHeader(CMD_SET_UNICAST, mac61, 0) + TextItem(9, "admin") + TextItem(8, "Qx7-fresh-61")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const int before = lan.Sent(c.command);
        std::vector<std::string> args{"--password-file", admin};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.exit, 0) << ran.err;
        EXPECT_EQ(ran.err, "nelumo-cli: Set successful\n");
        EXPECT_EQ(LastRequest(c.ip, c.command), LowerHex(Hex(c.request)));
        // By address one request; by MAC one by broadcast and one through the group.
        EXPECT_EQ(lan.Sent(c.command), before + (c.command == CMD_SET_UNICAST ? 1 : 2));
    }
}

// A value the switch cannot take as it is, or that is no value, is refused before anything
// is sent.
TEST_F(CommandsInProcess, RefusedValuesSendNothing) {
    const std::string admin = PasswordFile("admin\n");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"--system-name", std::string(25, 'n')},
         "The system name takes at most 20 bytes (20 ASCII characters); this one has 25."},
        {{"--location", std::string(40, 'l')},
         "The location takes at most 26 bytes (26 ASCII characters); this one has 40."},
        {{"--system-name", "core\t61"},
         "The system name holds a control character (0x09 at byte 5), which the switch cannot "
         "take."},
        {{"--ip", "198.51.100.70\x1B[2J"}, "\"198.51.100.70\\x1B[2J\" is not an IPv4 address."},
        {{"--gateway", "203.0.113.9"}, "Gateway and IP addresses are not in the same subnet."},
    };
    const int before = lan.Sent(CMD_SET_UNICAST);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"--password-file", admin, "set", "198.51.100.61"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.exit, 2);
        EXPECT_EQ(ran.err, "nelumo-cli: " + c.err + "\n");
    }
    // A switch whose capabilities leave the location out.
    ASSERT_TRUE(
        lan.Change(kSwitch61, [](agent::SwitchConfig& sw) { sw.capabilities[0] = 0x2003fb; }));
    const Ran notTaken = Cli({"--password-file", admin, "set", "198.51.100.61", "--location", "x"});
    EXPECT_EQ(notTaken.exit, 2);
    EXPECT_EQ(notTaken.err, "nelumo-cli: This switch does not take a location: its capabilities "
                            "leave it out of a request.\n");
    EXPECT_EQ(lan.Sent(CMD_SET_UNICAST), before);
}

// SIGINT or SIGTERM before the answers came: what was done, and the signal's exit status.
TEST_F(CommandsInProcess, ASignalStopsACommand) {
    const std::string admin = PasswordFile("admin\n");
    const struct {
        int signal;
        int exit;
        const char* name;
    } signals[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
    const struct {
        std::vector<std::string> args;
        bool atRequest; // the signal comes as the set request goes out, whose answer is lost
        std::string done;
    } cases[] = {
        {{"discover"}, false, "nothing was sent to change a switch."},
        {{"show", "198.51.100.61"}, false, "nothing was sent to change a switch."},
        {{"--password-file", admin, "set", "198.51.100.61", "--location", "x"},
         true,
         "the request went to the switch 198.51.100.61; its answer was not awaited."},
    };
    for (const auto& s : signals) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " " + c.args[c.atRequest ? 2 : 0]);
            if (c.atRequest) {
                lan.LoseAnswersTo(CMD_SET_UNICAST);
                SignalWhenSent(s.signal, CMD_SET_UNICAST);
            } else {
                SignalWhenSent(s.signal, 0);
            }
            const int before = lan.Sent(CMD_SET_UNICAST);
            const Ran ran = Cli(c.args);
            lan.WhenSent(0, {});
            EXPECT_EQ(ran.exit, s.exit);
            EXPECT_EQ(ran.err,
                      std::string("nelumo-cli: Stopped by ") + s.name + ": " + c.done + "\n");
            EXPECT_EQ(ran.out, "");
            EXPECT_EQ(lan.Sent(CMD_SET_UNICAST), before + (c.atRequest ? 1 : 0));
        }
    }
}

// The upgrade: the trigger, the transfer to the switch's TFTP server (on the transfer's own
// thread, in real time), and the result check on the loop's clock; then how each way it can
// end is told, with its exit status.
TEST_F(CommandsInProcess, AnUpgradeEndsAsItsRunEnded) {
    constexpr uint32_t kSwitch65 = 0xC6336441;
    SwitchesKeepTheLoopsTime();
    const std::string image = folder.file("switch-2.10.hex");
    const std::vector<uint8_t> bytes = Image(image, 20 * 512 + 77);

    const Ran upgraded = Cli({"--password-stdin", "upgrade", "198.51.100.65", image}, "admin\n");
    EXPECT_EQ(upgraded.exit, 0) << upgraded.err;
    // Not a terminal: a line at each tenth, then the result check's message.
    std::string expected;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        const size_t due = bytes.size() * size_t(tenth) / 10;
        const size_t sent = std::min(bytes.size(), (due + 511) / 512 * 512);
        expected +=
            "sent " + std::to_string(sent) + " of " + std::to_string(bytes.size()) + " bytes\n";
    }
    EXPECT_EQ(upgraded.err, expected + "nelumo-cli: Firmware upgrade successful.\n");
    EXPECT_EQ(upgraded.out, "");
    agent::Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    const agent::Sha256::Digest digest = sha.Finish();
    EXPECT_TRUE(lan.Change(kSwitch65, [&](agent::SwitchConfig& sw) {
        EXPECT_EQ(sw.tftp.image.size, bytes.size());
        EXPECT_EQ(sw.tftp.image.sha256, digest);
        EXPECT_EQ(sw.tftp.image.fileName, image);
    }));

    const struct {
        const char* name;
        std::string input;
        std::string path;
        uint16_t lose; // answers to this command are lost
        int exit;
        std::string err;
    } cases[] = {
        {"wrong password", "wrong\n", image, 0, 1, "nelumo-cli: Password error.\n"},
        {"password too long", std::string(21, 'p') + "\n", image, 0, 2,
         "nelumo-cli: Password must be 1-20 characters long.\n"},
        {"no answer to the trigger", "admin\n", image, CMD_UPGRADE_TRIGGER, 3,
         "nelumo-cli: Trigger failed\n"},
        {"missing image", "admin\n", folder.file("missing.hex"), 0, 4,
         "nelumo-cli: Firmware file not found\n"},
        {"path too long", "admin\n", "/" + std::string(127, 'f'), 0, 4,
         "nelumo-cli: The firmware path is too long.\nnelumo-cli: Choose a file whose path has "
         "at most 127 characters.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lan.LoseAnswersTo(c.lose);
        const Ran ran = Cli({"--password-stdin", "upgrade", "198.51.100.65", c.path}, c.input);
        EXPECT_EQ(ran.exit, c.exit);
        EXPECT_EQ(ran.err, c.err);
    }
    lan.LoseAnswersTo(0);

    // A signal while the trigger waits for its acknowledgement: nothing more is sent.
    SignalWhenSent(SIGINT, CMD_UPGRADE_TRIGGER);
    const Ran stopped = Cli({"--password-stdin", "upgrade", "198.51.100.65", image}, "admin\n");
    lan.WhenSent(0, {});
    EXPECT_EQ(stopped.exit, 130);
    EXPECT_EQ(stopped.err, "nelumo-cli: Stopped by SIGINT: the upgrade of 198.51.100.65 was "
                           "cancelled before its transfer began; the switch keeps its firmware.\n");
}

// The watcher of a Monitor List file: it serves the listed switches' series once they
// answered, counts a trap for its switch, reads the file again on SIGHUP, and ends with status
// 0 on SIGTERM.
TEST_F(CommandsInProcess, TheWatcherServesItsListUntilASignalEndsIt) {
    // A list written by hand (the lab's watcher tests take the window's monitor.cfg).
    const std::string list = folder.file("switches.txt");
    test::WriteText(list, "# hall B\n198.51.100.61 edge\n198.51.100.64\n");
    cli::Invocation invocation;
    invocation.command = cli::Command::Watch;
    invocation.targetList = list;
    invocation.listen = "127.0.0.1:0";

    // The watcher runs on this thread with its signals blocked before the scraper starts, so
    // that SIGTERM reaches the watcher's signalfd alone.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stops, signal);
    }
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stops, nullptr), 0);
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pthread_t watcher = pthread_self();
    std::string written;
    std::string metrics;
    std::string traps;
    std::thread scraper([&] {
        // What the watcher writes, line by line, until it closes its end.
        char c = 0;
        int port = 0;
        while (read(err[0], &c, 1) == 1) {
            written += c;
            const std::string serving = "Serving /metrics on port ";
            const size_t at = written.find(serving);
            if (port == 0 && c == '\n' && at != std::string::npos) {
                port = std::stoi(written.substr(at + serving.size()));
                const auto up = [&](const char* address) {
                    return test::SeriesValue(metrics, "nelumo_switch_up", address) == "1";
                };
                Eventually([&] {
                    metrics = test::Scrape(port);
                    return up("198.51.100.61") && up("198.51.100.64");
                });
                lan.SendTrap(kSwitch61, "port 3 link down");
                Eventually([&] {
                    metrics = test::Scrape(port);
                    return test::SeriesValue(metrics, "nelumo_traps_total", "198.51.100.61") == "1";
                });
                traps = test::SeriesValue(metrics, "nelumo_traps_total", "198.51.100.61");
                // SIGHUP: the list is the file's again, and the switch left out loses its
                // series.
                test::WriteText(list, "198.51.100.61 edge\n");
                pthread_kill(watcher, SIGHUP);
                Eventually([&] {
                    metrics = test::Scrape(port);
                    return !metrics.empty() &&
                           test::SeriesValue(metrics, "nelumo_switch_up", "198.51.100.64").empty();
                });
                pthread_kill(watcher, SIGTERM);
            }
        }
    });
    cli::CommandContext context = Context(MemoryFile(""), MemoryFile(""), err[1]);
    // Replies and the seconds since them are the machine's: the poll thread keeps real time.
    context.clock = &cli::SteadyLoopClock::Instance();
    context.start = context.clock->Now();
    const int exit = cli::ToInt(cli::RunCommand(invocation, context));
    close(err[1]);
    scraper.join();
    close(err[0]);
    close(context.in);
    close(context.out);

    EXPECT_EQ(exit, 0) << written;
    EXPECT_EQ(traps, "1") << metrics;
    EXPECT_EQ(test::SeriesValue(metrics, "nelumo_switch_up", "198.51.100.61"), "1") << metrics;
    EXPECT_EQ(test::SeriesValue(metrics, "nelumo_traps_total", "198.51.100.61"), "1");
    EXPECT_EQ(test::SeriesValue(metrics, "nelumo_switch_up", "198.51.100.64"), "");
    // Each line with its level, in logfmt; the trap's with its switch and text.
    const std::string told = test::WithoutLogTimes(written);
    EXPECT_TRUE(told.starts_with("level=INFO msg=\"Watching the 2 switches of " + list +
                                 ".\"\nlevel=INFO msg=\"Serving /metrics on port "))
        << written;
    EXPECT_NE(told.find("\nlevel=INFO msg=Trap ip=198.51.100.61 text=\"port 3 link down\"\n"),
              std::string::npos)
        << written;
    EXPECT_TRUE(told.ends_with("\nlevel=INFO msg=\"Reloaded " + list +
                               ": 1 switch (1 kept, 0 added, 1 removed).\"\n"
                               "level=INFO msg=\"Stopped by SIGTERM.\"\n"))
        << written;
    EXPECT_NE(ReadText(folder.file("syslog.log")).find("port 3 link down"), std::string::npos);
}

// A list that cannot be read at start ends the watcher at once: a local error, and why.
TEST_F(CommandsInProcess, ABadListAtStartEndsTheWatcher) {
    const std::string list = folder.file("monitor.cfg");
    const struct {
        const char* name;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"missing", [] {}, "cannot open " + list + ": No such file or directory."},
        {"cut short",
         [&] {
             test::WriteMonitorFile(list, {"198.51.100.61"});
             std::filesystem::resize_file(list, 300);
         },
         list + " is not a Monitor List: its 300 bytes are not whole records of 340 bytes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(list);
        c.make();
        const Ran ran = Cli({"watch", "--monitor-file", list, "--listen", "127.0.0.1:19899"});
        EXPECT_EQ(ran.exit, 4);
        EXPECT_EQ(test::WithoutLogTimes(ran.err), "level=ERROR msg=\"" + c.message + "\"\n");
    }
}

// Several switches in one run: one discovery for all of them, a line each in the order they
// were named, and the run's exit status from how they ended.
TEST_F(CommandsInProcess, SeveralSwitchesInOneRunEachWithItsLine) {
    const std::string admin = PasswordFile("admin\n");
    const int discoveries = lan.Sent(CMD_DISCOVER);
    const Ran mixed =
        Cli({"--password-file", admin, "set", "198.51.100.61", "02:4E:4C:00:06:62", "024e4c000664",
             "198.51.100.99", "024e4c000699", "--location", "hall B"});
    EXPECT_EQ(mixed.exit, 5);
    EXPECT_EQ(mixed.out,
              "Target         Outcome    Message\n"
              "198.51.100.61  done       Set successful\n"
              "024e4c000662   done       Set successful\n"
              "024e4c000664   refused    Password error.\n"
              "198.51.100.99  no answer  The switch at 198.51.100.99 did not answer.\n"
              "024e4c000699   no answer  No switch with the MAC 024e4c000699 answered.\n");
    EXPECT_EQ(mixed.err, "");
    // The broadcast and the group: once each for the whole run.
    EXPECT_EQ(lan.Sent(CMD_DISCOVER), discoveries + 2);

    const Ran json =
        Cli({"--password-file", admin, "dhcp-refresh", "198.51.100.61", "024e4c000662", "--json"});
    EXPECT_EQ(json.exit, 0) << json.err;
    EXPECT_EQ(json.out, R"([
  {
    "target": "198.51.100.61",
    "outcome": "done",
    "message": "Set successful",
    "exit_code": 0
  },
  {
    "target": "024e4c000662",
    "outcome": "done",
    "message": "Set successful",
    "exit_code": 0
  }
])"
                        "\n");
    // All failed alike: their own status. CSV for scripts, without its header.
    const Ran silent = Cli({"--password-file", admin, "dhcp-refresh", "198.51.100.98",
                            "198.51.100.99", "--timeout", "1", "--output", "csv", "--no-header"});
    EXPECT_EQ(silent.exit, 3);
    EXPECT_EQ(silent.out,
              "198.51.100.98,no answer,The switch at 198.51.100.98 did not answer.,3\n"
              "198.51.100.99,no answer,The switch at 198.51.100.99 did not answer.,3\n");
}

// A targets file with lines that name no switch is refused whole, with their numbers, before
// anything is sent; a good one serves like targets on the command line.
TEST_F(CommandsInProcess, TargetsFilesAreCheckedBeforeAnythingIsSent) {
    const std::string bad = folder.file("bad.txt");
    test::WriteText(bad, "# hall B\n198.51.100.61   # edge\n\nswitch-7\n02:4e:4c:00:06:62\n"
                         "198.51.100.61 198.51.100.62\n");
    const Ran refused = Cli({"show", "--targets-file", bad});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_EQ(refused.err, "nelumo-cli: " + bad +
                               ":4: \"switch-7\" is neither a MAC nor an IPv4 address\n"
                               "nelumo-cli: " +
                               bad +
                               ":6: \"198.51.100.61 198.51.100.62\" is neither a MAC nor an IPv4 "
                               "address\n");
    EXPECT_EQ(lan.Sent(CMD_DISCOVER), 0);

    const std::string good = folder.file("good.txt");
    test::WriteText(good, "# hall B\n198.51.100.61   # edge\n\n02:4e:4c:00:06:62\r\n");
    const Ran shown = Cli({"show", "--targets-file", good, "--output", "csv", "--fields",
                           "mac,ip,dhcp,group_interval"});
    EXPECT_EQ(shown.exit, 0) << shown.err;
    EXPECT_EQ(shown.out, "mac,ip,dhcp,group_interval\n"
                         "024e4c000661,198.51.100.61,false,300\n"
                         "024e4c000662,198.51.100.62,true,120\n");
    const Ran unknown = Cli({"show", "198.51.100.61", "--fields", "mac,name"});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_EQ(unknown.err, "nelumo-cli: --fields: no column \"name\"; the columns are mac, ip, "
                           "protocol_version, product, system_name, dhcp, location, trap_ip, "
                           "mask, gateway, group_interval.\n");
}

// diff and apply against switches changed behind the tool's back: only the switch that
// differs gets a request, a dry run sends nothing, and afterwards nothing differs.
TEST_F(CommandsInProcess, DiffAndApplyABackup) {
    const std::string admin = PasswordFile("admin\n");
    const std::string backup = folder.file("backup.json");
    const Ran kept = Cli({"backup", "--json", "--timeout", "2"});
    ASSERT_EQ(kept.exit, 0) << kept.err;
    test::WriteText(backup, kept.out);

    const Ran same = Cli({"diff", backup});
    EXPECT_EQ(same.exit, 0) << same.err;
    EXPECT_EQ(same.out, "MAC  Setting  Backup  Switch\n");

    ASSERT_TRUE(lan.Change(kSwitch61, [](agent::SwitchConfig& sw) { sw.location = "moved"; }));
    ASSERT_TRUE(lan.Change(kSwitch62, [](agent::SwitchConfig& sw) { sw.dhcpState = 0; }));
    const Ran differ = Cli({"diff", backup, "--json"});
    EXPECT_EQ(differ.exit, 1) << differ.err;
    EXPECT_EQ(differ.out, R"([
  {
    "mac": "024e4c000661",
    "setting": "location",
    "backup": "rack 6",
    "switch": "moved"
  },
  {
    "mac": "024e4c000662",
    "setting": "dhcp",
    "backup": "on",
    "switch": "off"
  }
])"
                          "\n");

    const int sets = lan.Sent(CMD_SET_BROADCAST);
    const Ran dry = Cli({"--password-file", admin, "apply", backup, "024e4c000661", "--dry-run"});
    EXPECT_EQ(dry.exit, 0) << dry.err;
    EXPECT_EQ(dry.out, "Target        Outcome  Message\n"
                       "024e4c000661  done     Would send location: \"moved\" -> \"rack 6\".\n");
    EXPECT_EQ(lan.Sent(CMD_SET_BROADCAST), sets);

    const Ran applied = Cli({"--password-file", admin, "apply", backup});
    EXPECT_EQ(applied.exit, 0) << applied.err;
    EXPECT_EQ(applied.out,
              "Target        Outcome  Message\n"
              "024e4c000661  done     Set successful: sent location: \"moved\" -> \"rack 6\".\n"
              "024e4c000662  done     Set successful: sent dhcp: off -> on.\n"
              "024e4c000664  done     As the backup says: nothing sent.\n"
              "024e4c000665  done     As the backup says: nothing sent.\n");
    // Two switches differed: a request each, by the broadcast and the group.
    EXPECT_EQ(lan.Sent(CMD_SET_BROADCAST), sets + 4);
    const Ran after = Cli({"diff", backup});
    EXPECT_EQ(after.exit, 0) << after.out;

    // A switch of the backup that does not answer.
    std::string gone = kept.out;
    gone.replace(gone.find("024e4c000665"), 12, "024e4c000699");
    test::WriteText(backup, gone);
    const Ran silent = Cli({"diff", backup, "--timeout", "1"});
    EXPECT_EQ(silent.exit, 3);
    EXPECT_EQ(silent.err, "nelumo-cli: The switch 024e4c000699 did not answer.\n");
    // A backup of a newer schema is refused before anything is sent.
    test::WriteText(backup, R"({"schema": 3, "switches": []})");
    const int discoveries = lan.Sent(CMD_DISCOVER);
    const Ran newer = Cli({"--password-file", admin, "apply", backup});
    EXPECT_EQ(newer.exit, 2);
    EXPECT_EQ(newer.err, "nelumo-cli: " + backup +
                             ": a settings backup of schema 3, which this program does not read "
                             "(it reads schemas 1 to 2)\n");
    EXPECT_EQ(lan.Sent(CMD_DISCOVER), discoveries);
}

// Requests leave only by the interfaces named; a name that is not one is refused unsent.
TEST_F(CommandsInProcess, InterfacesAndWhereRequestsGo) {
    const Ran listed = Cli({"interfaces", "--output", "csv"});
    EXPECT_EQ(listed.exit, 0) << listed.err;
    EXPECT_EQ(listed.out, "name,address,netmask,broadcast,multicast\n"
                          "nelumo0,198.51.100.1,255.255.255.0,true,true\n");
    const Ran unknown = Cli({"discover", "--interface", "eth9"});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_EQ(unknown.err,
              "nelumo-cli: --interface: no interface named \"eth9\" is up with an IPv4 address "
              "that can broadcast or send to a group; \"nelumo-cli interfaces\" lists those that "
              "are.\n");
    const Ran elsewhere = Cli({"show", "203.0.113.7", "--interface", "nelumo0"});
    EXPECT_EQ(elsewhere.exit, 2);
    EXPECT_EQ(elsewhere.err, "nelumo-cli: The switch 203.0.113.7 is on none of the segments of "
                             "the interfaces named by --interface.\n");
    EXPECT_EQ(lan.Sent(CMD_DISCOVER), 0);
    const Ran found = Cli({"show", "198.51.100.61", "--interface", "nelumo0", "--fields", "ip"});
    EXPECT_EQ(found.exit, 0) << found.err;
    EXPECT_EQ(found.out, "IP Address\n198.51.100.61\n");
}

// A roll-out over several switches: two at a time, each image whole on its switch, the
// versions before and after in each line; a canary that fails keeps the rest from starting.
TEST_F(CommandsInProcess, AFirmwareRollOut) {
    SwitchesKeepTheLoopsTime();
    const std::string image = folder.file("switch-2.10.hex");
    const std::vector<uint8_t> bytes = Image(image, 40 * 512 + 3);
    const std::string admin = PasswordFile("admin\n");

    const Ran rolled = Cli({"--password-file", admin, "upgrade", "198.51.100.61", "198.51.100.62",
                            "024e4c000665", image, "--parallel", "2"});
    EXPECT_EQ(rolled.exit, 0) << rolled.err;
    EXPECT_EQ(rolled.out,
              "Target         Outcome  Before     After      Message\n"
              "198.51.100.61  done     2.001.003  2.001.003  Firmware upgrade successful.\n"
              "198.51.100.62  done     2.001.003  2.001.003  Firmware upgrade successful.\n"
              "024e4c000665   done     2.001.003  2.001.003  Firmware upgrade successful.\n");
    agent::Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    const agent::Sha256::Digest digest = sha.Finish();
    for (const uint32_t address : {kSwitch61, kSwitch62, 0xC6336441u}) {
        EXPECT_TRUE(lan.Change(address, [&](agent::SwitchConfig& sw) {
            EXPECT_EQ(sw.tftp.image.size, bytes.size()) << address;
            EXPECT_EQ(sw.tftp.image.sha256, digest) << address;
        }));
    }

    // .64 takes another password: as the canary it keeps the others from starting.
    const int triggers = lan.Sent(CMD_UPGRADE_TRIGGER);
    const Ran canary = Cli({"--password-file", admin, "upgrade", "198.51.100.64", "198.51.100.61",
                            "198.51.100.65", image, "--canary", "1", "--parallel", "2", "--json"});
    EXPECT_EQ(canary.exit, 5) << canary.err;
    EXPECT_EQ(lan.Sent(CMD_UPGRADE_TRIGGER), triggers + 1);
    EXPECT_NE(canary.out.find(R"("target": "198.51.100.64",
    "outcome": "refused",
    "before": "2.001.003",
    "after": "",
    "message": "Password error.",
    "exit_code": 1)"),
              std::string::npos)
        << canary.out;
    EXPECT_NE(canary.out.find(R"("target": "198.51.100.65",
    "outcome": "not started",
    "before": "2.001.003",
    "after": "",
    "message": "Not started: a canary did not come back.",
    "exit_code": 4)"),
              std::string::npos)
        << canary.out;

    // After as many failures as allowed, nothing new starts.
    const Ran limited = Cli({"--password-file", admin, "upgrade", "198.51.100.64", "198.51.100.99",
                             "198.51.100.61", image, "--max-failures", "2", "--timeout", "1"});
    EXPECT_EQ(limited.exit, 5);
    EXPECT_NE(limited.out.find("198.51.100.61  not started  2.001.003         Not started: 2 "
                               "upgrades failed (--max-failures 2).\n"),
              std::string::npos)
        << limited.out;

    // Ctrl-C during a roll-out: the upgrade under way finishes, no other starts, and each
    // line says what its switch got.
    SignalWhenSent(SIGINT, CMD_UPGRADE_TRIGGER);
    const Ran stopped = Cli({"--password-file", admin, "upgrade", "198.51.100.61", "198.51.100.65",
                             image, "--no-header"});
    lan.WhenSent(0, {});
    EXPECT_EQ(stopped.exit, 130);
    EXPECT_EQ(stopped.out,
              "198.51.100.61  done         2.001.003  2.001.003  Firmware upgrade successful.\n"
              "198.51.100.65  not started  2.001.003             Not started: stopped by a "
              "signal.\n");
    EXPECT_TRUE(stopped.err.ends_with(
        "nelumo-cli: Stopped by SIGINT: each switch's line says what it got.\n"))
        << stopped.err;
}

// monitor-list: the window's monitor.cfg as a list written by hand and back, and a list with a
// bad line refused with its number.
TEST_F(CommandsInProcess, MonitorListsConvertBothWays) {
    const std::string window = folder.file("monitor.cfg");
    test::WriteMonitorFile(window, {"198.51.100.61", "198.51.100.64"});
    const Ran text = Cli({"monitor-list", window});
    EXPECT_EQ(text.exit, 0) << text.err;
    EXPECT_EQ(text.out, "198.51.100.61\n198.51.100.64\n");

    const std::string list = folder.file("switches.txt");
    test::WriteText(list, "198.51.100.61 edge\n198.51.100.62 core # by the door\n");
    const std::string written = folder.file("written.cfg");
    const Ran binary = Cli({"monitor-list", list, written});
    EXPECT_EQ(binary.exit, 0) << binary.err;
    EXPECT_EQ(std::filesystem::file_size(written), 2u * 340u);
    EXPECT_EQ(Cli({"monitor-list", written}).out, "198.51.100.61 edge\n198.51.100.62 core\n");
    // YAML, for configuration tools, both ways.
    const std::string yaml = folder.file("switches.yml");
    EXPECT_EQ(Cli({"monitor-list", written, yaml}).exit, 0);
    EXPECT_EQ(ReadText(yaml), "switches:\n  - address: 198.51.100.61\n    name: \"edge\"\n"
                              "  - address: 198.51.100.62\n    name: \"core\"\n");
    EXPECT_EQ(Cli({"monitor-list", yaml, written}).exit, 0);
    EXPECT_EQ(Cli({"monitor-list", written}).out, "198.51.100.61 edge\n198.51.100.62 core\n");

    const Ran noOutput = Cli({"monitor-list", list});
    EXPECT_EQ(noOutput.exit, 2);
    EXPECT_EQ(noOutput.err,
              "nelumo-cli: A monitor.cfg is not written to standard output: name OUTPUT.\n");
    test::WriteText(list, "198.51.100.61\nswitch-7\n");
    const Ran bad = Cli({"monitor-list", list, written});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_EQ(bad.err, "nelumo-cli: " + list + ":2: \"switch-7\" is not an IPv4 address.\n");
}

} // namespace
} // namespace nelumo
