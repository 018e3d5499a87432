/*
 * Checks the agent's control lines. ParseControlLine reads one line into a ControlCommand or an
 * error. ApplyControl carries it out on the switch list: it changes switches in place and returns
 * a reply, a trap to send, a storm to run or an IGMP step for the caller's loop. Trap datagrams
 * come from BuildTrap. Storms are paced by StormTrapsDue and spread over switches by StormSenders
 * and StormTrap.
 */
#include "Control.h"
#include "AgentTestSupport.h"
#include "ConfigFile.h"
#include "Trap.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using test::Answer;
using test::kTag;

// The six reserved bytes at offset 20 and the twelve at offset 28.
#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "

// Three switches: the first with its own trap receiver, the second of interface version 1
// with faults that touch only its replies, the third without a trap receiver.
constexpr const char* kSwitches = R"([switch]
ip = 198.51.100.20
mac = 02:4e:4c:00:00:14
version = 2.1.3
trap = 198.51.100.1

[switch]
ip = 198.51.100.21
mac = 02:4e:4c:00:00:15
version = 1.0.1
fault = wrong-tag

[switch]
ip = 203.0.113.7
mac = 02:00:00:00:00:07
trap = 0.0.0.0
)";

// Parses kSwitches on each call, so every case starts from the same three switches. The EXPECT
// flags a broken kSwitches without stopping the test.
std::vector<SwitchConfig> Switches() {
    ConfigResult config = ParseConfig(kSwitches);
    EXPECT_EQ(config.errors, std::vector<std::string>{});
    return config.switches;
}

TEST(AgentControlTest, TrapLinesGiveTheseDatagrams) {
    const struct {
        const char* line;
        size_t switchIndex;
        uint32_t receiver;
        const char* datagram;
    } kCases[] = {
        {"trap 198.51.100.20 link down", 0, 0xC6336401,
         "00 02 00 01 02 4e 4c 00 00 14 00 03 00 09 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "c6 33 64 14 'link down'"},
        {"trap-about 198.51.100.20 203.0.113.99 fan failed", 0, 0xC6336401,
         "00 02 00 01 02 4e 4c 00 00 14 00 03 00 09 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "cb 00 71 63 'fan failed'"},
        {"trap 198.51.100.20", 0, 0xC6336401,
         "00 02 00 01 02 4e 4c 00 00 14 00 03 00 09 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "c6 33 64 14"},
        {"trap\t198.51.100.20 \t a  b \r", 0, 0xC6336401,
         "00 02 00 01 02 4e 4c 00 00 14 00 03 00 09 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "c6 33 64 14 'a  b '"},
        // Version 2.1 and the true tag whatever the switch's replies carry.
        {"trap 198.51.100.21 cold start", 1, 0xC6336401,
         "00 02 00 01 02 4e 4c 00 00 15 00 01 00 09 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "c6 33 64 15 'cold start'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<SwitchConfig> switches = Switches();
        const ControlAction action = ApplyControl(c.line, switches, kTag, {}, false);
        EXPECT_EQ(action.reply, "ok");
        ASSERT_TRUE(action.trap.has_value());
        EXPECT_EQ(action.trap->switchIndex, c.switchIndex);
        EXPECT_EQ(action.trap->receiver, c.receiver);
        EXPECT_EQ(action.trap->bytes, Hex(c.datagram));
        // A trap command starts no storm.
        EXPECT_EQ(action.stormRate, 0u);
    }
}

TEST(AgentControlTest, TheLongestTextFillsOneDatagram) {
    // 40 bytes of header and 4 of address leave 1,456 for the text; a longer one is cut.
    const SwitchConfig sw = Switches()[0];
    // 1456 bytes of text fill the datagram to exactly 1500 bytes. 1457 gives the same size with
    // text as the last byte, so the extra byte is cut.
    for (const size_t length : {1456u, 1457u}) {
        const Datagram trap = BuildTrap(sw, sw.ip, std::string(length, 'x'), kTag);
        ASSERT_EQ(trap.size(), 1500u) << length;
        EXPECT_EQ(trap.back(), 'x') << length;
    }
}

// Only parsing is checked here, not whether a switch exists. Verbs are case-sensitive, argument
// counts must match exactly, and ranges are tested at both edges: RATE 1 to 50000, SECONDS 1 to
// 600, COMMAND up to 65535, text up to kMaxTrapText (1456) bytes and the line up to
// kMaxControlLine (2048).
TEST(AgentControlTest, LinesAreReadOrRefused) {
    const std::string kUnknown =
        "unknown command; known: trap, trap-about, silent, answer, storm, stats, set, "
        "last-request, image, tftp-stats, igmp-capture, igmp-reports";
    // The longest text accepted; one more byte is refused.
    const std::string longest(kMaxTrapText, 't');
    // A command's values are listed in this order: verb, target, ABOUT address, text, rate,
    // seconds, key and command. The command is -1 when last-request names none, and a plain trap
    // repeats its target as the ABOUT address.
    const struct {
        std::string line;
        ControlCommand command; // when error is empty
        std::string error;
    } kCases[] = {
        {"trap 198.51.100.11 link down",
         {ControlVerb::Trap, 0xC633640B, 0xC633640B, "link down", 0, 0, "", -1},
         ""},
        {"trap-about 198.51.100.11 203.0.113.5 x",
         {ControlVerb::Trap, 0xC633640B, 0xCB007105, "x", 0, 0, "", -1},
         ""},
        {"trap 198.51.100.11 " + longest,
         {ControlVerb::Trap, 0xC633640B, 0xC633640B, longest, 0, 0, "", -1},
         ""},
        {"  silent\t198.51.100.11", {ControlVerb::Silent, 0xC633640B, 0, "", 0, 0, "", -1}, ""},
        {"answer 203.0.113.7 ", {ControlVerb::Answer, 0xCB007107, 0, "", 0, 0, "", -1}, ""},
        {"storm 500 1", {ControlVerb::Storm, 0, 0, "", 500, 1, "", -1}, ""},
        {"storm 50000 600", {ControlVerb::Storm, 0, 0, "", 50000, 600, "", -1}, ""},
        {"stats\r", {ControlVerb::Stats, 0, 0, "", 0, 0, "", -1}, ""},
        {"set 198.51.100.11 tftp-error 3 2 Flash write failed ",
         {ControlVerb::Set, 0xC633640B, 0, "3 2 Flash write failed", 0, 0, "tftp-error", -1},
         ""},
        {"set 198.51.100.11 location",
         {ControlVerb::Set, 0xC633640B, 0, "", 0, 0, "location", -1},
         ""},
        {"last-request 198.51.100.11",
         {ControlVerb::LastRequest, 0xC633640B, 0, "", 0, 0, "", -1},
         ""},
        {"last-request 198.51.100.11 3",
         {ControlVerb::LastRequest, 0xC633640B, 0, "", 0, 0, "", 3},
         ""},
        {"image 198.51.100.11", {ControlVerb::Image, 0xC633640B, 0, "", 0, 0, "", -1}, ""},
        {"tftp-stats 203.0.113.7", {ControlVerb::TftpStats, 0xCB007107, 0, "", 0, 0, "", -1}, ""},
        {"igmp-capture start", {ControlVerb::IgmpStart, 0, 0, "", 0, 0, "", -1}, ""},
        {"igmp-capture stop", {ControlVerb::IgmpStop, 0, 0, "", 0, 0, "", -1}, ""},
        {"igmp-reports", {ControlVerb::IgmpReports, 0, 0, "", 0, 0, "", -1}, ""},
        {"set 198.51.100.11", {}, "usage: set IP KEY VALUE"},
        {"set here trigger silent", {}, "not a dotted IPv4 address: here"},
        {"last-request", {}, "usage: last-request IP [COMMAND]"},
        {"last-request 198.51.100.11 3 4", {}, "usage: last-request IP [COMMAND]"},
        {"last-request 198.51.100.11 65536", {}, "COMMAND must be 0 to 65535"},
        {"image", {}, "usage: image IP"},
        {"tftp-stats 198.51.100.11 x", {}, "usage: tftp-stats IP"},
        {"igmp-capture", {}, "usage: igmp-capture start|stop"},
        {"igmp-capture pause", {}, "usage: igmp-capture start|stop"},
        {"igmp-reports all", {}, "usage: igmp-reports"},
        {"", {}, "empty line"},
        {" \t", {}, "empty line"},
        {"reboot", {}, kUnknown},
        {"TRAP 198.51.100.11 x", {}, kUnknown},
        {"trap", {}, "usage: trap IP TEXT"},
        {"trap 198.51.100.256 x", {}, "not a dotted IPv4 address: 198.51.100.256"},
        {"trap 198.51.100.11 " + longest + "t", {}, "text longer than 1456 bytes"},
        {"trap-about 198.51.100.11", {}, "usage: trap-about IP ABOUT TEXT"},
        {"trap-about 198.51.100.11 nowhere x", {}, "not a dotted IPv4 address: nowhere"},
        {"silent", {}, "usage: silent IP"},
        {"silent 198.51.100.11 now", {}, "usage: silent IP"},
        {"answer 1.2.3", {}, "not a dotted IPv4 address: 1.2.3"},
        {"storm 500", {}, "usage: storm RATE SECONDS"},
        {"storm 500 1 2", {}, "usage: storm RATE SECONDS"},
        {"storm 0 1", {}, "RATE must be 1 to 50000"},
        {"storm 50001 1", {}, "RATE must be 1 to 50000"},
        {"storm -5 1", {}, "RATE must be 1 to 50000"},
        {"storm 5x 1", {}, "RATE must be 1 to 50000"},
        {"storm 500 0", {}, "SECONDS must be 1 to 600"},
        {"storm 500 601", {}, "SECONDS must be 1 to 600"},
        {"stats now", {}, "usage: stats"},
        {"stats " + std::string(kMaxControlLine, ' '), {}, "line longer than 2048 bytes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const ControlParse parse = ParseControlLine(c.line);
        EXPECT_EQ(parse.error, c.error);
        // A refused line leaves the command unchecked, since the error alone is the result.
        if (c.error.empty()) {
            EXPECT_TRUE(parse.command == c.command);
        }
    }
}

TEST(AgentControlTest, CommandsThatCannotBeCarriedOut) {
    const struct {
        const char* line;
        bool stormRunning;
        const char* reply;
    } kCases[] = {
        {"trap 198.51.100.99 x", false, "error: no switch has the address 198.51.100.99"},
        {"silent 198.51.100.99", false, "error: no switch has the address 198.51.100.99"},
        {"trap 203.0.113.7 x", false, "error: 203.0.113.7 has no trap receiver"},
        {"storm 5 1", true, "error: a storm is already running"},
        {"storm 0 1", false, "error: RATE must be 1 to 50000"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<SwitchConfig> switches = Switches();
        // Here stormRunning only refuses a new storm.
        const ControlAction action = ApplyControl(c.line, switches, kTag, {}, c.stormRunning);
        EXPECT_EQ(action.reply, c.reply);
        EXPECT_FALSE(action.trap.has_value());
        EXPECT_EQ(action.stormRate, 0u);
    }
}

// A storm gives an empty reply and hands back its rate and length, so the caller does the sending.
// When the first two switches also lose their receivers, no switch can send and the storm is
// refused.
TEST(AgentControlTest, AStormIsHandedBackWithoutAnAnswer) {
    std::vector<SwitchConfig> switches = Switches();
    const ControlAction action = ApplyControl("storm 500 2", switches, kTag, {}, false);
    EXPECT_EQ(action.reply, "");
    EXPECT_EQ(action.stormRate, 500u);
    EXPECT_EQ(action.stormSeconds, 2u);

    switches[0].trapIp = 0;
    switches[1].trapIp = 0;
    EXPECT_EQ(ApplyControl("storm 500 2", switches, kTag, {}, false).reply,
              "error: no switch has a trap receiver");
}

// answered is indexed by request command: index 1 is counted as discover and 5 as poll. The reply
// lists five request kinds in a fixed order, then traps. A running storm does not block stats.
TEST(AgentControlTest, StatsCountRepliesByRequestAndTraps) {
    std::vector<SwitchConfig> switches = Switches();
    AgentStats stats;
    stats.answered[1] = 3;
    stats.answered[5] = 12;
    stats.traps = 501;
    EXPECT_EQ(ApplyControl("stats", switches, kTag, stats, true).reply,
              "ok discover=3 set-broadcast=0 poll=12 set-unicast=0 upgrade-trigger=0 traps=501");
}

// The third switch starts silent from its configuration. After each step the poll, a request with
// command 5, is answered by the switch that step names.
TEST(AgentControlTest, SilentAndAnswerSwitchRepliesOffAndOn) {
    std::vector<SwitchConfig> switches = Switches();
    switches[2].fault = Fault::Silent;
    const auto poll = Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 "
                          "4e 4c 4d 4f " Z6 "00 07 " Z12);
    // The first switch's reply before any silence, so the test can show that answer brings it back
    // byte for byte.
    const Datagram first = Answer(switches[0], poll);
    ASSERT_FALSE(first.empty());
    const struct {
        const char* line;
        size_t switchIndex;
        bool answers;
    } kSteps[] = {
        {"silent 198.51.100.20", 0, false},
        {"silent 198.51.100.20", 0, false},
        {"answer 198.51.100.20", 0, true},
        {"answer 198.51.100.20", 0, true},
        // Also ends the silence of a switch configured with it.
        {"answer 203.0.113.7", 2, true},
    };
    // The repeated silent and answer lines show each gives the same result when applied twice.
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(ApplyControl(step.line, switches, kTag, {}, false).reply, "ok");
        const Datagram reply = Answer(switches[step.switchIndex], poll);
        // A silent switch gives an empty reply.
        EXPECT_EQ(!reply.empty(), step.answers);
        if (step.switchIndex == 0 && step.answers) {
            EXPECT_EQ(reply, first);
        }
    }
    // The others are not touched.
    EXPECT_FALSE(Answer(switches[1], poll).empty());
}

TEST(AgentControlTest, SetChangesOneKeyOfOneSwitch) {
    const struct {
        const char* line;
        const char* reply;
        bool triggerSilent; // of the first switch afterwards
    } kCases[] = {
        {"set 198.51.100.20 trigger silent", "ok", true},
        {"set 198.51.100.20 trigger sometimes", "error: trigger: trigger must be answer or silent",
         false},
        {"set 198.51.100.20 colour blue", "error: unknown key colour", false},
        {"set 198.51.100.20 ip 198.51.100.30", "error: ip cannot change while the agent runs",
         false},
        {"set 198.51.100.20 mac 02:00:00:00:00:01", "error: mac cannot change while the agent runs",
         false},
        {"set 198.51.100.99 trigger silent", "error: no switch has the address 198.51.100.99",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::vector<SwitchConfig> switches = Switches();
        EXPECT_EQ(ApplyControl(c.line, switches, kTag, {}, false).reply, c.reply);
        EXPECT_EQ(switches[0].triggerSilent, c.triggerSilent);
        EXPECT_EQ(switches[0].ip, 0xC6336414u);
    }
    // A refused value leaves the switch as it was, even where the parser had begun.
    std::vector<SwitchConfig> switches = Switches();
    // "1 2 3" could have written 1 into the first word before the missing fourth word was found.
    // The default 0x3FF remaining shows the key is applied only once its whole value is read.
    EXPECT_EQ(ApplyControl("set 198.51.100.20 capabilities 1 2 3", switches, kTag, {}, false).reply,
              "error: capabilities: capabilities must be four 32-bit numbers");
    EXPECT_EQ(switches[0].capabilities[0], 0x3FFu);
}

// Until a switch has answered, last-request has nothing to show. After one poll it returns that
// request's bytes as lowercase hex after "ok".
TEST(AgentControlTest, LastRequestImageAndTftpCounters) {
    std::vector<SwitchConfig> switches = Switches();
    auto ask = [&](const char* line) {
        return ApplyControl(line, switches, kTag, {}, false).reply;
    };
    EXPECT_EQ(ask("last-request 198.51.100.20"), "error: 198.51.100.20 has taken no request");
    const auto poll = Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 "
                          "4e 4c 4d 4f " Z6 "00 07 " Z12);
    Answer(switches[0], poll);
    EXPECT_EQ(ask("last-request 198.51.100.20"), "ok 00020000000000000000000000050000"
                                                 "4e4c4d4f"
                                                 "000000000000"
                                                 "0007"
                                                 "000000000000000000000000");
    // Naming command 5, the poll's command, picks the same request, while command 7 finds none.
    EXPECT_EQ(ask("last-request 198.51.100.20 5"), ask("last-request 198.51.100.20"));
    EXPECT_EQ(ask("last-request 198.51.100.20 7"),
              "error: 198.51.100.20 has taken no request with command 7");

    // Until an image is present, image reports none. Then it prints the size, the SHA-256 digest
    // in lowercase hex and the file name.
    EXPECT_EQ(ask("image 198.51.100.20"), "error: 198.51.100.20 holds no image");
    TftpImage& image = switches[0].tftp.image;
    image.present = true;
    // The newline in the name is printed as "?", while the backslash is kept.
    image.fileName = "C:\\fw\nnew.hex";
    image.size = 0;
    // Finish on a fresh Sha256 gives the digest of no bytes, which matches size 0.
    image.sha256 = Sha256().Finish();
    EXPECT_EQ(ask("image 198.51.100.20"),
              "ok 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 "
              "C:\\fw?new.hex");

    EXPECT_EQ(ask("tftp-stats 198.51.100.20"),
              "ok write-requests=0 blocks=0 duplicates=0 acks=0 acks-dropped=0 errors=0 images=0 "
              "errors-received=0");
    TftpCounters& counters = switches[0].tftp.counters;
    // The eight values follow the order in which the reply prints them, so each name can be
    // checked against its own value.
    counters = {1, 2048, 3, 2049, 4, 5, 1, 6};
    EXPECT_EQ(ask("tftp-stats 198.51.100.20"),
              "ok write-requests=1 blocks=2048 duplicates=3 acks=2049 acks-dropped=4 errors=5 "
              "images=1 errors-received=6");
}

// IGMP commands are not carried out here. Their verb is handed back in igmp with an empty reply,
// and any other command leaves igmp empty.
TEST(AgentControlTest, TheIgmpCaptureIsHandedToTheLoop) {
    std::vector<SwitchConfig> switches = Switches();
    for (const auto& [line, verb] : {std::pair{"igmp-capture start", ControlVerb::IgmpStart},
                                     std::pair{"igmp-capture stop", ControlVerb::IgmpStop},
                                     std::pair{"igmp-reports", ControlVerb::IgmpReports}}) {
        SCOPED_TRACE(line);
        const ControlAction action = ApplyControl(line, switches, kTag, {}, false);
        EXPECT_EQ(action.igmp, verb);
        EXPECT_EQ(action.reply, "");
    }
    EXPECT_EQ(ApplyControl("stats", switches, kTag, {}, false).igmp, std::nullopt);
}

// The due count is rate × elapsedMs / 1000 rounded down, capped at rate × seconds. For 3 per
// second, 334 ms gives 1002 / 1000 = 1, and 2000 ms reaches the cap of 6.
TEST(AgentControlTest, StormTrapsFallDueEvenly) {
    const struct {
        uint32_t rate;
        uint32_t seconds;
        uint64_t elapsedMs;
        uint64_t due;
    } kCases[] = {
        {500, 1, 0, 0},
        {500, 1, 1, 0},
        {500, 1, 2, 1},
        {500, 1, 999, 499},
        {500, 1, 1000, 500},
        {500, 1, 60000, 500},
        {3, 2, 333, 0},
        {3, 2, 334, 1},
        {3, 2, 1999, 5},
        {3, 2, 2000, 6},
        {10000, 600, 599999, 5999990},
        {10000, 600, UINT64_MAX, 6000000},
        {UINT32_MAX, UINT32_MAX, 4294967294999, 18446744065115322057u},
    };
    // The last two cases test extremes. An elapsed time of UINT64_MAX still gives the cap.
    // UINT32_MAX per second at 4294967294999 ms needs a product near 1.8 × 10^22, past 64 bits, so
    // it passes only if the arithmetic does not wrap.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.rate << "/s for " << c.seconds << " s at " << c.elapsedMs << " ms");
        EXPECT_EQ(StormTrapsDue(c.rate, c.seconds, c.elapsedMs), c.due);
    }
}

// Only the first two switches have a trap receiver; the third has 0.0.0.0. Storm traps alternate
// between them starting with switch 0, so the twelfth comes from switch 1.
TEST(AgentControlTest, StormTrapsGoRoundTheSwitchesWithATrapReceiver) {
    const std::vector<SwitchConfig> switches = Switches();
    const std::vector<size_t> senders = StormSenders(switches);
    ASSERT_EQ(senders, (std::vector<size_t>{0, 1}));
    const size_t kExpectedSender[] = {0, 1, 0, 1, 0};
    for (uint64_t n = 1; n <= 5; ++n)
        EXPECT_EQ(StormTrap(switches, senders, n, kTag).switchIndex, kExpectedSender[n - 1]);
    // The twelfth trap carries "storm 12" as its text and goes to 198.51.100.1.
    const TrapToSend twelfth = StormTrap(switches, senders, 12, kTag);
    EXPECT_EQ(twelfth.receiver, 0xC6336401u);
    EXPECT_EQ(twelfth.bytes, Hex("00 02 00 01 02 4e 4c 00 00 15 00 01 00 09 00 00 4e 4c 4d 4f " Z6
                                 "00 00 " Z12 "c6 33 64 15 'storm 12'"));
}

} // namespace
} // namespace nelumo::agent
