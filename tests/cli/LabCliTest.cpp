// nelumo-cli against simulated switches in the test LAN: what it prints, its exit status, and
// what the switches receive, byte for byte as from the window's dialogs.
#include "LabProcess.h"
#include "Sha256.h"
#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "support/Golden.h"
#include "support/Hex.h"
#include "support/RequestText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace nelumo {
namespace {

using test::AddressItem;
using test::Hex;
using test::kProductItem;
using test::LowerHex;
using test::Outcome;
using test::ReadText;
using test::SetHeader;
using test::TextItem;
using test::WaitFor;

struct LabCli : ::testing::Test {
    test::TempFolder folder;
    // Every output of every run, to look for passwords in.
    std::string everything;

    void SetUp() override {
        if (!std::getenv("NELUMO_LAB"))
            GTEST_SKIP() << "runs only inside scripts/lab";
    }

    // A program started with its standard streams in files of its own.
    test::Started Start(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input = "") {
        return test::StartProgram(program, args, input, folder);
    }
    Outcome Wait(const test::Started& started) { return test::WaitProgram(started); }
    Outcome Run(const std::string& program, const std::vector<std::string>& args,
                const std::string& input = "") {
        return Wait(Start(program, args, input));
    }
    Outcome Cli(const std::vector<std::string>& args, const std::string& input = "") {
        Outcome outcome = Run(NELUMO_CLI, args, input);
        everything += outcome.out + outcome.err;
        return outcome;
    }
    // Tells the simulated switches what to do, or asks them; the answer without its "ok ".
    std::string Control(const std::vector<std::string>& words) {
        return test::AgentControl(words, folder);
    }
    std::string LastRequest(const std::string& ip, int command) {
        return Control({"last-request", ip, std::to_string(command)});
    }
    // The counter "key=N" of the agent's answer to the words.
    int Counter(const std::vector<std::string>& request, const std::string& key) {
        std::istringstream words(Control(request));
        for (std::string word; words >> word;)
            if (word.rfind(key + "=", 0) == 0)
                return std::stoi(word.substr(key.size() + 1));
        ADD_FAILURE() << "no " << key << " in the agent's answer";
        return -1;
    }
    int Stat(const std::string& key) { return Counter({"stats"}, key); }
    // A password file readable by its owner alone, as it should be.
    std::string PasswordFile(const std::string& password, mode_t mode = 0600) {
        const std::string path = folder.file("password-" + std::to_string(files_++));
        test::WriteBytes(path, std::vector<uint8_t>(password.begin(), password.end()));
        ::chmod(path.c_str(), mode);
        return path;
    }
    int files_ = 0;
};

TEST_F(LabCli, DiscoverAndShowGiveTheGoldenTexts) {
    const Outcome json = Cli({"discover", "--json", "--timeout", "2"});
    EXPECT_EQ(json.exit, 0) << json.err;
    EXPECT_TRUE(test::SameAsGolden(json.out, "cli/discover.json"));
    EXPECT_EQ(json.err, "");
    const Outcome table = Cli({"discover", "--timeout", "2"});
    EXPECT_EQ(table.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(table.out, "cli/discover.txt"));

    // By address the switch is polled; by MAC it is discovered: the same texts either way.
    for (const char* target : {"198.51.100.61", "02:4E:4C:00:06:61", "024e4c000661"}) {
        SCOPED_TRACE(target);
        const Outcome shown = Cli({"show", target, "--json"});
        EXPECT_EQ(shown.exit, 0) << shown.err;
        EXPECT_TRUE(test::SameAsGolden(shown.out, "cli/show.json"));
    }
    const Outcome text = Cli({"show", "198.51.100.62"});
    EXPECT_EQ(text.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(text.out, "cli/show.txt"));

    const Outcome backup = Cli({"backup", "--json", "--timeout", "2"});
    EXPECT_EQ(backup.exit, 0);
    EXPECT_TRUE(test::SameAsGolden(backup.out, "cli/backup.json"));
}

// Each exit status, with the message that explains it.
TEST_F(LabCli, EachExitStatusWithItsMessage) {
    const std::string admin = PasswordFile("admin\n");
    const std::string readable = PasswordFile("admin\n", 0644);
    const std::string deep = folder.file("deep.json");
    test::WriteBytes(deep, std::vector<uint8_t>(1024 * 1024, '['));
    const struct {
        std::vector<std::string> args;
        std::string input;
        int exit;
        std::string err; // empty: not compared
    } cases[] = {
        {{"show", "198.51.100.61"}, "", 0, ""},
        {{"--password-file", admin, "set", "198.51.100.61", "--location", "rack 7"},
         "",
         0,
         "nelumo-cli: Set successful\n"},
        // The switch refuses: its message.
        {{"--password-stdin", "set", "198.51.100.64", "--location", "x"},
         "admin\n",
         1,
         "nelumo-cli: Password error.\n"},
        // The launcher refuses a switch of another protocol, with the window's text.
        {{"--password-file", admin, "set", "024e4c000663", "--location", "x"}, "", 1, ""},
        {{"show"}, "", 2, ""},
        {{"set", "198.51.100.61", "--dhcp", "maybe"}, "", 2, ""},
        // The dialog's checks, with the dialog's texts.
        {{"--password-file", admin, "set", "198.51.100.61", "--gateway", "203.0.113.9"},
         "",
         2,
         "nelumo-cli: Gateway and IP addresses are not in the same subnet.\n"},
        {{"set", "198.51.100.61", "--location", "x"},
         "",
         2,
         "nelumo-cli: A password is needed: give --password-file FILE or --password-stdin, or "
         "run on a terminal.\n"},
        {{"show", "198.51.100.99"},
         "",
         3,
         "nelumo-cli: The switch 198.51.100.99 did not answer.\n"},
        {{"--password-file", admin, "set", "02:4e:4c:00:06:99", "--location", "x"},
         "",
         3,
         "nelumo-cli: No switch with the MAC 024e4c000699 answered.\n"},
        {{"--password-file", folder.file("missing"), "set", "198.51.100.61", "--location", "x"},
         "",
         4,
         ""},
        {{"--password-file", admin, "set", "198.51.100.61", "--from", folder.file("missing.json")},
         "",
         4,
         ""},
        // A backup nested deeper than any backup is bad input, refused before anything is sent.
        {{"--password-file", admin, "set", "198.51.100.61", "--from", deep},
         "",
         2,
         "nelumo-cli: " + deep +
             ": not a settings backup: its arrays and objects nest deeper than 8 levels\n"},
        // A password file others can read is used, with a warning.
        {{"--password-file", readable, "set", "198.51.100.61", "--location", "rack 8"},
         "",
         0,
         "nelumo-cli: warning: " + readable +
             " is readable by others (mode 0644); make it 0600\nnelumo-cli: Set successful\n"},
        // A value that may be a password is not repeated.
        {{"show", "198.51.100.61", "-p", "Qx7-secret"},
         "",
         2,
         "nelumo-cli: unknown option -p\nRun \"nelumo-cli show --help\" for more information.\n"},
        {{"--pass=Qx7-secret", "show", "198.51.100.61", "Qx7-secret"},
         "",
         2,
         "nelumo-cli: unknown option --pass\nRun \"nelumo-cli show --help\" for more "
         "information.\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const Outcome outcome = Cli(c.args, c.input);
        EXPECT_EQ(outcome.exit, c.exit) << outcome.err;
        // Whatever went wrong is said.
        if (c.exit != 0) {
            EXPECT_NE(outcome.err, "");
        }
        if (!c.err.empty()) {
            EXPECT_EQ(outcome.err, c.err);
        }
    }
    // Nothing was sent to the switch that had to stay untouched.
    EXPECT_EQ(LastRequest("198.51.100.63", CMD_SET_BROADCAST).rfind("error:", 0), 0u);
    EXPECT_EQ(everything.find("Qx7"), std::string::npos) << everything;
}

// The requests of set, password and dhcp-refresh are the window's, byte for byte (the same
// expectations as tests/app/LabConfigTest.cpp).
TEST_F(LabCli, RequestsAreTheWindowsBytes) {
    const std::string admin = PasswordFile("admin\r\n");
    const char* mac61 = "02 4e 4c 00 06 61";
    const char* mac62 = "02 4e 4c 00 06 62";
    const struct {
        std::vector<std::string> args;
        std::string ip;
        int command;
        std::string request;
    } cases[] = {
        // By address: one unicast request.
        {{"set", "198.51.100.61", "--system-name", "core-61"},
         "198.51.100.61",
         CMD_SET_UNICAST,
         SetHeader(CMD_SET_UNICAST, mac61, 0) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "core-61") + TextItem(3, "rack 6") + AddressItem(4, "c6 33 64 3d") +
             AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 01 2c"},
        // DHCP turned on: no address, mask or gateway.
        {{"set", "198.51.100.61", "--dhcp", "on"},
         "198.51.100.61",
         CMD_SET_UNICAST,
         SetHeader(CMD_SET_UNICAST, mac61, 0) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "core-61") + TextItem(3, "rack 6") + AddressItem(4, "00 00 00 00") +
             AddressItem(6, "00 00 00 00") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "00 00 00 00") + "00 0a 00 06 00 01 " + "00 16 00 08 00 00 01 2c"},
        // By MAC: by broadcast and through the group. Its DHCP client stays on: no DHCP
        // item, and the addresses as the switch reported them.
        {{"set", "02-4e-4c-00-06-62", "--location", "bench"},
         "198.51.100.62",
         CMD_SET_BROADCAST,
         SetHeader(CMD_SET_BROADCAST, mac62, 0) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "edge-62") + TextItem(3, "bench") + AddressItem(4, "c6 33 64 3e") +
             AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 00 78"},
        {{"dhcp-refresh", "024e4c000662"},
         "198.51.100.62",
         CMD_SET_BROADCAST,
         SetHeader(CMD_SET_BROADCAST, mac62, 0, true) + TextItem(9, "admin") + kProductItem +
             TextItem(2, "edge-62") + TextItem(3, "bench") + AddressItem(4, "00 00 00 00") +
             AddressItem(6, "00 00 00 00") + AddressItem(7, "c6 33 64 01") +
             AddressItem(5, "00 00 00 00") + "00 0a 00 06 00 01 00 16 00 08 00 00 00 78"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const int before = Stat(c.command == CMD_SET_UNICAST ? "set-unicast" : "set-broadcast");
        std::vector<std::string> args{"--password-file", admin};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exit, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "nelumo-cli: Set successful\n");
        EXPECT_EQ(LastRequest(c.ip, c.command), LowerHex(Hex(c.request)));
        // One request by address; by MAC one on each way, both answered.
        const int sent = c.command == CMD_SET_UNICAST ? 1 : 2;
        int after = 0;
        for (int i = 0; i < 100 && after < before + sent; ++i) {
            after = Stat(c.command == CMD_SET_UNICAST ? "set-unicast" : "set-broadcast");
        }
        EXPECT_EQ(after, before + sent);
    }
}

// A settings backup puts a switch's settings back; options given as well win over it.
TEST_F(LabCli, ASettingsBackupIsPutBack) {
    const std::string backup = folder.file("switches.json");
    const Outcome saved = Cli({"backup", "--json", "--timeout", "2"});
    ASSERT_EQ(saved.exit, 0) << saved.err;
    test::WriteBytes(backup, std::vector<uint8_t>(saved.out.begin(), saved.out.end()));
    const std::string admin = PasswordFile("admin\n");
    ASSERT_EQ(Cli({"--password-file", admin, "set", "198.51.100.61", "--system-name", "moved",
                   "--location", "elsewhere", "--trap-ip", "198.51.100.9"})
                  .exit,
              0);

    const Outcome restored = Cli({"--password-file", admin, "set", "198.51.100.61", "--from",
                                  backup, "--location", "bench"});
    EXPECT_EQ(restored.exit, 0) << restored.err;
    EXPECT_EQ(LastRequest("198.51.100.61", CMD_SET_UNICAST),
              LowerHex(Hex(SetHeader(CMD_SET_UNICAST, "02 4e 4c 00 06 61", 0) +
                           TextItem(9, "admin") + kProductItem + TextItem(2, "edge-61") +
                           TextItem(3, "bench") + AddressItem(4, "c6 33 64 3d") +
                           AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
                           AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 01 2c")));

    // A switch the backup does not hold is refused, and nothing is sent to it.
    const std::string other = folder.file("other.json");
    const std::string json = "{\"version\": 1, \"switches\": []}\n";
    test::WriteBytes(other, std::vector<uint8_t>(json.begin(), json.end()));
    const Outcome none = Cli({"--password-file", admin, "set", "198.51.100.65", "--from", other});
    EXPECT_EQ(none.exit, 4);
    EXPECT_EQ(none.err,
              "nelumo-cli: " + other + " holds no settings of the switch 024e4c000665.\n");
    EXPECT_EQ(LastRequest("198.51.100.65", CMD_SET_UNICAST).rfind("error:", 0), 0u);
}

// Settings the switch cannot take as they are (longer than its record field, holding a
// control byte, outside its capability mask) would be cut short or left out of the request
// and still confirmed: they are refused before anything is sent, from options and from a
// backup. A backup's setting that the switch holds already is no change.
TEST_F(LabCli, SettingsTheSwitchCannotTakeAreRefusedBeforeAnythingIsSent) {
    const std::string admin = PasswordFile("admin\n");
    int backups = 0;
    // The golden backup with one piece replaced, as a file.
    const auto backupWith = [&](const std::string& from, const std::string& to) {
        std::string json = ReadText(test::TestData("cli/backup.json"));
        json.replace(json.find(from), from.size(), to);
        const std::string path = folder.file("backup-" + std::to_string(backups++) + ".json");
        test::WriteBytes(path, std::vector<uint8_t>(json.begin(), json.end()));
        return path;
    };
    const std::string longName =
        "The system name takes at most 20 bytes (20 ASCII characters); this one has ";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"--system-name", std::string(25, 'n')}, longName + "25."},
        {{"--location", std::string(40, 'l')},
         "The location takes at most 26 bytes (26 ASCII characters); this one has 40."},
        {{"--system-name", "core\t61"},
         "The system name holds a control character (0x09 at byte 5), which the switch cannot "
         "take."},
        {{"--from", backupWith("\"edge-61\"", "\"" + std::string(4000000, 'n') + "\"")},
         longName + "4000000."},
        {{"--from", backupWith("\"edge-61\"", "\"ab\\u0000cd\"")},
         "The system name holds a control character (0x00 at byte 3), which the switch cannot "
         "take."},
        // An address with odd bytes is no address; the message shows them escaped.
        {{"--ip", "198.51.100.70\x1B[2J"}, "\"198.51.100.70\\x1B[2J\" is not an IPv4 address."},
    };
    const int before = Stat("set-unicast");
    for (const auto& c : refused) {
        std::vector<std::string> args{"--password-file", admin, "set", "198.51.100.61"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exit, 2) << c.err;
        EXPECT_EQ(outcome.err, "nelumo-cli: " + c.err + "\n");
    }

    // A switch whose capabilities leave the location out, and which holds none.
    ASSERT_EQ(Control({"set", "198.51.100.61", "capabilities", "0x2003fb", "0", "0", "0"}), "ok");
    ASSERT_EQ(Control({"set", "198.51.100.61", "location"}), "ok");
    const std::string notTaken = "nelumo-cli: This switch does not take a location: its "
                                 "capabilities leave it out of a request.\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--location", "rack 7"},
          std::vector<std::string>{"--from", backupWith("\"rack 6\"", "\"rack 9\"")}}) {
        const Outcome outcome =
            Cli({"--password-file", admin, "set", "198.51.100.61", args[0], args[1]});
        EXPECT_EQ(outcome.exit, 2) << args[0];
        EXPECT_EQ(outcome.err, notTaken);
    }
    EXPECT_EQ(Stat("set-unicast"), before);

    // Its backup holds the empty location it has: the rest is put back, without a location.
    const Outcome restored = Cli({"--password-file", admin, "set", "198.51.100.61", "--from",
                                  backupWith("\"rack 6\"", "\"\""), "--system-name", "core-61"});
    EXPECT_EQ(restored.exit, 0) << restored.err;
    EXPECT_EQ(restored.err, "nelumo-cli: Set successful\n");
    EXPECT_EQ(
        LastRequest("198.51.100.61", CMD_SET_UNICAST),
        LowerHex(Hex(SetHeader(CMD_SET_UNICAST, "02 4e 4c 00 06 61", 0) + TextItem(9, "admin") +
                     kProductItem + TextItem(2, "core-61") + AddressItem(4, "c6 33 64 3d") +
                     AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
                     AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 01 2c")));
}

// A password changed from standard input, then used from a file; the passwords are never in
// what the program writes, nor in the cfg folder's files.
TEST_F(LabCli, APasswordChangeSendsTheWindowsBytesAndNoPasswordShows) {
    const std::string fresh = "Qx7-fresh-61";
    const Outcome changed = Cli({"--password-stdin", "password", "198.51.100.61"},
                                "admin\n" + fresh + "\nmore input\n");
    EXPECT_EQ(changed.exit, 0) << changed.err;
    EXPECT_EQ(changed.err, "nelumo-cli: Set successful\n");
    EXPECT_EQ(LastRequest("198.51.100.61", CMD_SET_UNICAST),
              LowerHex(Hex(SetHeader(CMD_SET_UNICAST, "02 4e 4c 00 06 61", 0) +
                           TextItem(9, "admin") + TextItem(8, fresh))));

    // The old password is refused now, the new one taken; from a file with CR LF too.
    const Outcome old = Cli(
        {"--password-file", PasswordFile("admin\n"), "set", "198.51.100.61", "--location", "old"});
    EXPECT_EQ(old.exit, 1);
    EXPECT_EQ(old.err, "nelumo-cli: Password error.\n");
    const Outcome used = Cli({"--password-file", PasswordFile(fresh + "\r\n"), "set",
                              "198.51.100.61", "--location", "new"});
    EXPECT_EQ(used.exit, 0) << used.err;

    // A new password the dialog refuses: its text, and nothing sent.
    const Outcome tooLong = Cli({"--password-stdin", "password", "198.51.100.61"},
                                fresh + "\n" + std::string(21, 'x') + "\n");
    EXPECT_EQ(tooLong.exit, 2);
    EXPECT_EQ(tooLong.err, "nelumo-cli: Password must be 1-20 characters long.\n");

    EXPECT_EQ(everything.find(fresh), std::string::npos) << everything;
    EXPECT_EQ(everything.find("admin"), std::string::npos) << everything;
    // Nor in any file of the program's cfg folder (the log of firmware lines included).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(NELUMO_CFG_FOLDER)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadText(entry.path().string()).find(fresh), std::string::npos)
                << entry.path();
        }
    }
}

TEST_F(LabCli, AnUpgradedImageArrivesWhole) {
    const std::string image = folder.file("switch-2.10.hex");
    std::vector<uint8_t> bytes(300 * 1024 + 77);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 7 + i / 512 * 13 + 3) & 0xFF);
    test::WriteBytes(image, bytes);
    agent::Sha256 sha;
    sha.Update(bytes.data(), bytes.size());

    const Outcome upgraded =
        Cli({"--password-stdin", "upgrade", "198.51.100.65", image}, "admin\n");
    EXPECT_EQ(upgraded.exit, 0) << upgraded.err;
    EXPECT_EQ(Control({"image", "198.51.100.65"}),
              std::to_string(bytes.size()) + " " + agent::Sha256::Hex(sha.Finish()) + " " + image);
    // Not a terminal: a line at each tenth, then the result check's message.
    std::string expected;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        // The blocks sent when a tenth is passed: whole blocks of 512 bytes, or the last.
        const size_t due = bytes.size() * size_t(tenth) / 10;
        const size_t sent = std::min(bytes.size(), (due + 511) / 512 * 512);
        expected +=
            "sent " + std::to_string(sent) + " of " + std::to_string(bytes.size()) + " bytes\n";
    }
    EXPECT_EQ(upgraded.err, expected + "nelumo-cli: Firmware upgrade successful.\n");

    // A missing image is a local error; a wrong password the switch's refusal.
    const Outcome missing = Cli(
        {"--password-stdin", "upgrade", "198.51.100.65", folder.file("missing.hex")}, "admin\n");
    EXPECT_EQ(missing.exit, 4);
    EXPECT_EQ(missing.err, "nelumo-cli: Firmware file not found\n");
    const Outcome wrong = Cli({"--password-stdin", "upgrade", "198.51.100.65", image}, "wrong\n");
    EXPECT_EQ(wrong.exit, 1);
    EXPECT_EQ(wrong.err, "nelumo-cli: Password error.\n");
    // A password the switch could not take is refused before anything is sent.
    const Outcome tooLong =
        Cli({"--password-stdin", "upgrade", "198.51.100.65", image}, std::string(21, 'p') + "\n");
    EXPECT_EQ(tooLong.exit, 2);
    EXPECT_EQ(tooLong.err, "nelumo-cli: Password must be 1-20 characters long.\n");
}

// An image of 20 blocks and a few bytes; switch .65 stores its block 5 and never acknowledges
// it, so that the upgrade waits there, 2560 bytes sent, until it is stopped or gives up.
struct StalledUpgrade {
    std::string image;
    size_t size = 20 * 512 + 77;
};
StalledUpgrade StallAtBlock5(LabCli& lab) {
    StalledUpgrade stalled{lab.folder.file("switch-2.10.hex")};
    test::WriteBytes(stalled.image, std::vector<uint8_t>(stalled.size, 0x5A));
    EXPECT_EQ(lab.Control({"set", "198.51.100.65", "tftp-drop-block", "5"}), "ok");
    return stalled;
}

// Ctrl-C or SIGTERM in the middle of a transfer: the switch is told with a TFTP ERROR from the
// transfer's own port and keeps its firmware; the last line says so and the exit status
// tells which signal.
TEST_F(LabCli, AnUpgradeStoppedByASignalTellsTheSwitch) {
    const StalledUpgrade stalled = StallAtBlock5(*this);
    const struct {
        int signal;
        int exit;
        std::string name;
    } cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
    int told = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> stats{"tftp-stats", "198.51.100.65"};
        const int stored = Counter(stats, "blocks");
        const test::Started cli = Start(
            NELUMO_CLI, {"--password-stdin", "upgrade", "198.51.100.65", stalled.image}, "admin\n");
        ASSERT_GT(cli.pid, 0);
        EXPECT_TRUE(WaitFor([&] { return Counter(stats, "blocks") == stored + 5; }, 60));
        ASSERT_EQ(kill(cli.pid, c.signal), 0);
        const Outcome stopped = Wait(cli);
        EXPECT_EQ(stopped.exit, c.exit) << stopped.err;
        const std::string line = "nelumo-cli: Stopped by " + c.name +
                                 ": the upgrade of 198.51.100.65 was cancelled after 2560 of " +
                                 std::to_string(stalled.size) +
                                 " bytes; the switch keeps its firmware.\n";
        EXPECT_TRUE(stopped.err.ends_with("\n" + line)) << stopped.err;
        ++told;
        EXPECT_TRUE(WaitFor([&] { return Counter(stats, "errors-received") == told; }, 30));
    }
    EXPECT_EQ(Control({"image", "198.51.100.65"}), "error: 198.51.100.65 holds no image");
}

// A firmware file rewritten while it is sent stops the transfer: a local error, told as such.
TEST_F(LabCli, AFirmwareFileChangedMidwayIsALocalError) {
    const StalledUpgrade stalled = StallAtBlock5(*this);
    const test::Started cli = Start(
        NELUMO_CLI, {"--password-stdin", "upgrade", "198.51.100.65", stalled.image}, "admin\n");
    ASSERT_GT(cli.pid, 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            return Counter({"tftp-stats", "198.51.100.65"}, "blocks") == 5;
        },
        60));
    // The block resent next is read from the file as it is now.
    test::WriteBytes(stalled.image, std::vector<uint8_t>(stalled.size + 1, 0xA5));
    const Outcome changed = Wait(cli);
    EXPECT_EQ(changed.exit, 4) << changed.err;
    EXPECT_NE(changed.err.find("nelumo-cli: Firmware file changed on disk, upgrade stopped at "
                               "2560/" +
                               std::to_string(stalled.size) + " bytes\n"),
              std::string::npos)
        << changed.err;
}

} // namespace
} // namespace nelumo
