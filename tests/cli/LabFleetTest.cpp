// nelumo-cli over the simulated switches of two segments (tests/data/lab/cli-fleet.conf):
// several switches in one run, requests kept to one interface, a backup compared and put
// back, and firmware roll-outs. What each switch receives, each switch's line and the run's
// exit status.
#include "LabProcess.h"
#include "Sha256.h"
#include "protocol/Commands.h"
#include "support/Hex.h"
#include "support/RequestText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::AddressItem;
using test::Hex;
using test::kProductItem;
using test::LowerHex;
using test::Outcome;
using test::SetHeader;
using test::TextItem;

// A switch of cli-fleet.conf: its address, its MAC as hex text, and what its set requests
// carry of it (the addresses as hex text).
struct FleetSwitch {
    std::string ip;
    const char* mac;
    std::string name;
    std::string location;
    const char* address;
    const char* workstation; // its gateway and trap receiver
};
const FleetSwitch kNorth31{"198.51.100.31", "02 4e 4c 00 03 31", "north-31",
                           "hall 1",        "c6 33 64 1f",       "c6 33 64 01"};
const FleetSwitch kNorth32{"198.51.100.32", "02 4e 4c 00 03 32", "north-32",
                           "hall 1",        "c6 33 64 20",       "c6 33 64 01"};
const FleetSwitch kSouth41{"203.0.113.41", "02 4e 4c 00 04 41", "south-41",
                           "hall 2",       "cb 00 71 29",       "cb 00 71 01"};
const FleetSwitch kSouth42{"203.0.113.42", "02 4e 4c 00 04 42", "south-42",
                           "hall 2",       "cb 00 71 2a",       "cb 00 71 01"};
// Named by no run: it shows what a switch left out receives.
const FleetSwitch kSouth49{"203.0.113.49", "02 4e 4c 00 04 49", "south-49",
                           "hall 2",       "cb 00 71 31",       "cb 00 71 01"};

// The four switches named, one by its MAC and one by its address on each segment, in the
// order given on the command line.
const std::vector<std::string> kFourTargets{"02:4e:4c:00:03:31", "198.51.100.32", "024e4c000441",
                                            "203.0.113.42"};

// The set request a switch takes for a change of its location (or with its own settings),
// as the window's Set dialog sends it: the sequence number is the window's counter, which
// starts at 0 and moves on with each answer to a request by MAC.
std::string SetRequest(int command, const FleetSwitch& sw, int sequence,
                       const std::string& location) {
    return LowerHex(Hex(SetHeader(command, sw.mac, sequence) + TextItem(9, "admin") + kProductItem +
                        TextItem(2, sw.name) + TextItem(3, location) + AddressItem(4, sw.address) +
                        AddressItem(6, sw.workstation) + AddressItem(7, sw.workstation) +
                        AddressItem(5, "ff ff ff 00")));
}

// The discovery request as every switch takes it: the header alone.
const std::string kDiscoveryRequest =
    "000200000000000000000000000100004e4c4d4f" + std::string(40, '0');

struct LabFleet : ::testing::Test {
    test::TempFolder folder;

    void SetUp() override {
        if (!std::getenv("NELUMO_LAB"))
            GTEST_SKIP() << "runs only inside scripts/lab";
    }

    Outcome Cli(const std::vector<std::string>& args, const std::string& input = "") {
        return test::RunProgram(NELUMO_CLI, args, input, folder);
    }
    // Tells the simulated switches what to do, or asks them; the answer without its "ok ".
    std::string Control(const std::vector<std::string>& words) {
        return test::AgentControl(words, folder);
    }
    std::string LastRequest(const std::string& ip) { return Control({"last-request", ip}); }
    std::string LastRequest(const std::string& ip, int command) {
        return Control({"last-request", ip, std::to_string(command)});
    }
    std::string NoRequest(const std::string& ip) {
        return "error: " + ip + " has taken no request";
    }
    std::string NoRequest(const std::string& ip, int command) {
        return NoRequest(ip) + " with command " + std::to_string(command);
    }
    // The counters "key=N" of the agent's answer to the words.
    std::map<std::string, int> Counters(const std::vector<std::string>& words) {
        std::istringstream answer(Control(words));
        std::map<std::string, int> counters;
        for (std::string word; answer >> word;) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                counters[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return counters;
    }
    // The replies the switches sent, by the kind of request they answer.
    std::map<std::string, int> Stats() { return Counters({"stats"}); }
    // A password file readable by its owner alone.
    std::string PasswordFile(const std::string& password) {
        const std::string path = folder.file("password");
        test::WriteBytes(path, std::vector<uint8_t>(password.begin(), password.end()));
        ::chmod(path.c_str(), 0600);
        return path;
    }
    // The upgrade of the four switches, two side by side, with the options given.
    Outcome UpgradeFour(const std::string& image, const std::vector<std::string>& options) {
        std::vector<std::string> args{"--password-file", PasswordFile("admin\n"), "upgrade"};
        args.insert(args.end(), kFourTargets.begin(), kFourTargets.end());
        args.insert(args.end(), {image, "--parallel", "2", "--output", "csv", "--no-header"});
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }
};

// A firmware image of 200 KiB, a whole number of blocks (the transfer ends with an empty
// one), and what a switch reports of it once it arrived whole.
struct Image {
    std::string path;
    std::string whole;
};
Image MakeImage(const test::TempFolder& folder) {
    Image image{folder.file("switch-2.20.hex"), {}};
    std::vector<uint8_t> bytes(200 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 11 + i / 512 * 7 + 5) & 0xFF);
    test::WriteBytes(image.path, bytes);
    agent::Sha256 sha;
    sha.Update(bytes.data(), bytes.size());
    image.whole =
        std::to_string(bytes.size()) + " " + agent::Sha256::Hex(sha.Finish()) + " " + image.path;
    return image;
}

// Switches on both segments, by MAC and by address, in one run: one discovery for all, a
// line each, and each switch takes the one set request a run would send it alone.
TEST_F(LabFleet, SwitchesOfBothSegmentsInOneRun) {
    const std::string admin = PasswordFile("admin\n");
    std::vector<std::string> args{"--password-file", admin, "set"};
    args.insert(args.end(), kFourTargets.begin(), kFourTargets.end());
    args.insert(args.end(), {"--location", "hall 9", "--output", "csv", "--no-header"});
    const Outcome run = Cli(args);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, "024e4c000331,done,Set successful,0\n"
                       "198.51.100.32,done,Set successful,0\n"
                       "024e4c000441,done,Set successful,0\n"
                       "203.0.113.42,done,Set successful,0\n");
    EXPECT_EQ(run.err, "");

    // A switch named by its MAC takes a request by MAC, one named by its address a request to
    // its address; the sequence number moves on after each answer by MAC.
    const struct {
        const FleetSwitch& sw;
        int command;
        int other;
        int sequence;
    } taken[] = {
        {kNorth31, CMD_SET_BROADCAST, CMD_SET_UNICAST, 0},
        {kNorth32, CMD_SET_UNICAST, CMD_SET_BROADCAST, 1},
        {kSouth41, CMD_SET_BROADCAST, CMD_SET_UNICAST, 1},
        {kSouth42, CMD_SET_UNICAST, CMD_SET_BROADCAST, 2},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.sw.ip);
        EXPECT_EQ(LastRequest(t.sw.ip), SetRequest(t.command, t.sw, t.sequence, "hall 9"));
        EXPECT_EQ(LastRequest(t.sw.ip, t.other), NoRequest(t.sw.ip, t.other));
    }
    // The switch not named heard the discovery and nothing else.
    EXPECT_EQ(LastRequest(kSouth49.ip), kDiscoveryRequest);
    // Five switches heard one discovery, by broadcast and through the group; the two by MAC
    // took their request both ways, the two by address once.
    std::map<std::string, int> stats = Stats();
    EXPECT_EQ(stats["discover"], 10);
    EXPECT_EQ(stats["set-broadcast"], 4);
    EXPECT_EQ(stats["set-unicast"], 2);

    // The same change to the first switch alone: the same bytes.
    const Outcome alone = Cli({"--password-file", admin, "set", kFourTargets[0], "--location",
                               "hall 9", "--output", "csv", "--no-header"});
    EXPECT_EQ(alone.exit, 0) << alone.err;
    EXPECT_EQ(alone.out, "");
    EXPECT_EQ(alone.err, "nelumo-cli: Set successful\n");
    EXPECT_EQ(LastRequest(kNorth31.ip), SetRequest(CMD_SET_BROADCAST, kNorth31, 0, "hall 9"));
}

// --interface keeps every request on the segments of the interfaces it names: the switches
// of the other segment receive nothing, and a switch named by an address there is refused
// before anything is sent.
TEST_F(LabFleet, OneInterfaceLeavesTheOtherSegmentUntouched) {
    const Outcome interfaces = Cli({"interfaces", "--output", "csv", "--no-header"});
    EXPECT_EQ(interfaces.exit, 0) << interfaces.err;
    EXPECT_EQ(interfaces.out, "nelumo0,198.51.100.1,255.255.255.0,true,true\n"
                              "nelumo1,203.0.113.1,255.255.255.0,true,true\n");

    const std::string admin = PasswordFile("admin\n");
    const std::string listed = "198.51.100.31,north-31\n198.51.100.32,north-32\n";
    const std::string elsewhere = " is on none of the segments of the interfaces named by "
                                  "--interface.\n";
    const auto noInterface = [](const std::string& name) {
        return "nelumo-cli: --interface: no interface named \"" + name +
               "\" is up with an IPv4 address that can broadcast or send to a group; "
               "\"nelumo-cli interfaces\" lists those that are.\n";
    };
    const struct {
        std::vector<std::string> args;
        int exit;
        std::string out;
        std::string err;
    } runs[] = {
        {{"discover", "--timeout", "2", "--output", "csv", "--fields", "ip,system_name",
          "--no-header"},
         0,
         listed,
         ""},
        {{"show", "--all", "--timeout", "2", "--output", "csv", "--fields", "ip,system_name",
          "--no-header"},
         0,
         listed,
         ""},
        {{"--password-file", admin, "set", "02-4e-4c-00-03-31", "--location", "hall 7"},
         0,
         "",
         "nelumo-cli: Set successful\n"},
        // A MAC of the other segment is looked for on this one alone.
        {{"--password-file", admin, "set", "024e4c000441", "--location", "hall 7", "--timeout",
          "2"},
         3,
         "",
         "nelumo-cli: No switch with the MAC 024e4c000441 answered.\n"},
        {{"show", "203.0.113.41"}, 2, "", "nelumo-cli: The switch 203.0.113.41" + elsewhere},
        {{"--password-file", admin, "set", "198.51.100.32", "203.0.113.42", "--location", "x"},
         2,
         "",
         "nelumo-cli: The switch 203.0.113.42" + elsewhere},
    };
    for (const auto& r : runs) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"--interface", "nelumo0"});
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        const Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exit, r.exit) << outcome.err;
        EXPECT_EQ(outcome.out, r.out);
        EXPECT_EQ(outcome.err, r.err);
    }
    // A name that is no interface, or one that cannot broadcast, is refused.
    for (const char* name : {"nosuch0", "lo"}) {
        const Outcome refused = Cli({"discover", "--interface", "nelumo0", "--interface", name});
        EXPECT_EQ(refused.exit, 2) << name;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, noInterface(name));
    }

    // Nothing reached the second segment; the first answered every discovery.
    for (const FleetSwitch* sw : {&kSouth41, &kSouth42, &kSouth49})
        EXPECT_EQ(LastRequest(sw->ip), NoRequest(sw->ip));
    EXPECT_EQ(LastRequest(kNorth31.ip, CMD_SET_BROADCAST),
              SetRequest(CMD_SET_BROADCAST, kNorth31, 0, "hall 7"));
    EXPECT_EQ(LastRequest(kNorth32.ip), kDiscoveryRequest);
    std::map<std::string, int> stats = Stats();
    // Four discoveries, each heard by the two switches of the first segment both ways.
    EXPECT_EQ(stats["discover"], 16);
    EXPECT_EQ(stats["set-broadcast"], 2);
    EXPECT_EQ(stats["poll"], 0);
    EXPECT_EQ(stats["set-unicast"], 0);
}

// Switches changed behind the program's back: diff tells what differs, apply --dry-run what
// it would send without sending it, apply sends to the switches that differ alone, and then
// nothing differs. A switch of the backup that does not answer makes diff's status 3.
TEST_F(LabFleet, DiffAndApplyPutBackOnlyWhatChanged) {
    const Outcome saved = Cli({"backup", "--json", "--timeout", "2"});
    ASSERT_EQ(saved.exit, 0) << saved.err;
    const std::string backup = folder.file("fleet.json");
    test::WriteBytes(backup, std::vector<uint8_t>(saved.out.begin(), saved.out.end()));
    ASSERT_EQ(Control({"set", kNorth31.ip, "location", "moved"}), "ok");
    ASSERT_EQ(Control({"set", kSouth41.ip, "name", "renamed"}), "ok");
    const std::vector<std::string> csv{"--output", "csv", "--no-header"};
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.end(), csv.begin(), csv.end());
        return Cli(args);
    };

    const Outcome differs = cli({"diff", backup});
    EXPECT_EQ(differs.exit, 1) << differs.err;
    EXPECT_EQ(differs.out, "024e4c000331,location,hall 1,moved\n"
                           "024e4c000441,system_name,south-41,renamed\n");
    EXPECT_EQ(differs.err, "");

    const std::string same = ",done,As the backup says: nothing sent.,0\n";
    const Outcome dryRun = cli({"apply", backup, "--dry-run"});
    EXPECT_EQ(dryRun.exit, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out,
              "024e4c000331,done,\"Would send location: \"\"moved\"\" -> \"\"hall 1\"\".\",0\n"
              "024e4c000332" +
                  same +
                  "024e4c000441,done,\"Would send system_name: \"\"renamed\"\" -> "
                  "\"\"south-41\"\".\",0\n"
                  "024e4c000442" +
                  same + "024e4c000449" + same);
    std::map<std::string, int> stats = Stats();
    EXPECT_EQ(stats["set-broadcast"], 0);
    EXPECT_EQ(stats["set-unicast"], 0);

    // Each line: the switch's own answer, then what was sent.
    const Outcome applied = cli({"--password-file", PasswordFile("admin\n"), "apply", backup});
    EXPECT_EQ(applied.exit, 0) << applied.err;
    EXPECT_EQ(applied.out,
              "024e4c000331,done,\"Set successful: sent location: \"\"moved\"\" -> "
              "\"\"hall 1\"\".\",0\n"
              "024e4c000332" +
                  same +
                  "024e4c000441,done,\"Set successful: sent system_name: \"\"renamed\"\" -> "
                  "\"\"south-41\"\".\",0\n"
                  "024e4c000442" +
                  same + "024e4c000449" + same);
    // The backup's settings, to the two that differed, by MAC both ways.
    EXPECT_EQ(LastRequest(kNorth31.ip, CMD_SET_BROADCAST),
              SetRequest(CMD_SET_BROADCAST, kNorth31, 0, "hall 1"));
    EXPECT_EQ(LastRequest(kSouth41.ip, CMD_SET_BROADCAST),
              SetRequest(CMD_SET_BROADCAST, kSouth41, 1, "hall 2"));
    for (const FleetSwitch* sw : {&kNorth32, &kSouth42, &kSouth49}) {
        EXPECT_EQ(LastRequest(sw->ip), kDiscoveryRequest) << sw->ip;
    }
    stats = Stats();
    EXPECT_EQ(stats["set-broadcast"], 4);
    EXPECT_EQ(stats["set-unicast"], 0);

    const Outcome clean = cli({"diff", backup});
    EXPECT_EQ(clean.exit, 0) << clean.err;
    EXPECT_EQ(clean.out, "");

    ASSERT_EQ(Control({"silent", kSouth49.ip}), "ok");
    const Outcome silent = cli({"diff", backup, "--timeout", "2"});
    EXPECT_EQ(silent.exit, 3);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "nelumo-cli: The switch 024e4c000449 did not answer.\n");
    // Whatever the others do.
    ASSERT_EQ(Control({"set", kNorth32.ip, "location", "moved"}), "ok");
    const Outcome both = cli({"diff", backup, "--timeout", "2"});
    EXPECT_EQ(both.exit, 3);
    EXPECT_EQ(both.out, "024e4c000332,location,hall 1,moved\n");
}

// One switch refuses the password, the others take the change: status 5, and the lines say
// which is which.
TEST_F(LabFleet, ARefusingSwitchAmongOthersMakesStatus5) {
    ASSERT_EQ(Control({"set", kNorth32.ip, "password", "other"}), "ok");
    std::vector<std::string> args{"--password-file", PasswordFile("admin\n"), "set"};
    args.insert(args.end(), kFourTargets.begin(), kFourTargets.end());
    args.insert(args.end(), {"--location", "hall 9", "--json"});
    const Outcome run = Cli(args);
    EXPECT_EQ(run.exit, 5) << run.err;
    const auto line = [](const std::string& target, const std::string& outcome,
                         const std::string& message, int exit) {
        return "  {\n    \"target\": \"" + target + "\",\n    \"outcome\": \"" + outcome +
               "\",\n    \"message\": \"" + message +
               "\",\n    \"exit_code\": " + std::to_string(exit) + "\n  }";
    };
    EXPECT_EQ(run.out, "[\n" + line("024e4c000331", "done", "Set successful", 0) + ",\n" +
                           line("198.51.100.32", "refused", "Password error.", 1) + ",\n" +
                           line("024e4c000441", "done", "Set successful", 0) + ",\n" +
                           line("203.0.113.42", "done", "Set successful", 0) + "\n]\n");
    // The refusing switch kept its location; the others took the new one. Rows in the order
    // the switches are named.
    const Outcome shown = Cli({"show", kNorth32.ip, "024e4c000331", "--output", "csv", "--fields",
                               "ip,location", "--no-header"});
    EXPECT_EQ(shown.exit, 0) << shown.err;
    EXPECT_EQ(shown.out, "198.51.100.32,hall 1\n198.51.100.31,hall 9\n");
}

// A roll-out of the four switches, two side by side: every image arrives whole, and each
// switch's line gives its version before and after.
TEST_F(LabFleet, ARollOutDeliversEveryImageWhole) {
    const Image image = MakeImage(folder);
    const Outcome run = UpgradeFour(image.path, {});
    EXPECT_EQ(run.exit, 0) << run.err;
    const std::string done = ",done,2.001.003,2.001.003,Firmware upgrade successful.,0\n";
    EXPECT_EQ(run.out, "024e4c000331" + done + "198.51.100.32" + done + "024e4c000441" + done +
                           "203.0.113.42" + done);
    for (const FleetSwitch* sw : {&kNorth31, &kNorth32, &kSouth41, &kSouth42})
        EXPECT_EQ(Control({"image", sw->ip}), image.whole) << sw->ip;
    EXPECT_EQ(Control({"image", kSouth49.ip}), "error: 203.0.113.49 holds no image");
    EXPECT_EQ(LastRequest(kSouth49.ip), kDiscoveryRequest);
    EXPECT_EQ(Stats()["upgrade-trigger"], 4);
}

// A canary that fails leaves the others not started: none of them gets a trigger or a byte.
TEST_F(LabFleet, AFailedCanaryStartsNoOther) {
    ASSERT_EQ(Control({"set", kNorth31.ip, "password", "other"}), "ok");
    const Image image = MakeImage(folder);
    const Outcome run = UpgradeFour(image.path, {"--canary", "1"});
    EXPECT_EQ(run.exit, 5) << run.err;
    const std::string notStarted =
        ",not started,2.001.003,,Not started: a canary did not come back.,4\n";
    EXPECT_EQ(run.out, "024e4c000331,refused,2.001.003,,Password error.,1\n"
                       "198.51.100.32" +
                           notStarted + "024e4c000441" + notStarted + "203.0.113.42" + notStarted);
    EXPECT_EQ(Stats()["upgrade-trigger"], 1);
    for (const FleetSwitch* sw : {&kNorth32, &kSouth41, &kSouth42}) {
        SCOPED_TRACE(sw->ip);
        EXPECT_EQ(LastRequest(sw->ip, CMD_UPGRADE_TRIGGER), NoRequest(sw->ip, CMD_UPGRADE_TRIGGER));
        EXPECT_EQ(Counters({"tftp-stats", sw->ip})["write-requests"], 0);
    }
    EXPECT_EQ(Counters({"tftp-stats", kNorth31.ip})["write-requests"], 0);
}

// A switch that stops acknowledging in the middle of its transfer fails alone, with what a
// run of it alone says; the others get their images whole.
TEST_F(LabFleet, ASwitchSilentMidTransferFailsAlone) {
    // It stores block 100 and never acknowledges it.
    ASSERT_EQ(Control({"set", kSouth41.ip, "tftp-drop-block", "100"}), "ok");
    const Image image = MakeImage(folder);
    const Outcome run = UpgradeFour(image.path, {});
    EXPECT_EQ(run.exit, 5) << run.err;
    const std::string done = ",done,2.001.003,2.001.003,Firmware upgrade successful.,0\n";
    EXPECT_EQ(run.out, "024e4c000331" + done + "198.51.100.32" + done +
                           "024e4c000441,no answer,2.001.003,,"
                           "\"Firmware upgrade failed, translate 51200/204800 bytes\",3\n"
                           "203.0.113.42" +
                           done);
    for (const FleetSwitch* sw : {&kNorth31, &kNorth32, &kSouth42})
        EXPECT_EQ(Control({"image", sw->ip}), image.whole) << sw->ip;
    EXPECT_EQ(Control({"image", kSouth41.ip}), "error: 203.0.113.41 holds no image");
    // Block 100 came once and ten times again, each unanswered.
    std::map<std::string, int> tftp = Counters({"tftp-stats", kSouth41.ip});
    EXPECT_EQ(tftp["blocks"], 100);
    EXPECT_EQ(tftp["duplicates"], 10);
    EXPECT_EQ(tftp["acks-dropped"], 11);
    EXPECT_EQ(tftp["images"], 0);
}

} // namespace
} // namespace nelumo
