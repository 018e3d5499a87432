/*
 * Feeds the simulated switch, through Answer, a firmware trigger or a discovery request and checks
 * the reply byte for byte. kSwitch gives the switch its address, MAC, version and password, and
 * each case appends config lines that change how it answers. The second test follows a restart:
 * StartRestart silences the switch until restart-time seconds have passed, and a restartMs of -1
 * keeps it silent.
 */
#include "AgentTestSupport.h"
#include "ConfigFile.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using test::Answer;

// Runs of six and twelve zero bytes in Hex notation, each ending in a space so that it joins the
// parts around it.
#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "

constexpr const char* kSwitch = R"([switch]
ip = 203.0.113.7
mac = 02:00:00:00:00:07
version = 2.1.2
password = secret
)";

// The trigger as the program sends it: version 2.0.0, the target's MAC, command 10, the
// sequence counter (0x0102), one password item.
std::vector<uint8_t> Trigger(const std::string& password, const char* mac = "02 00 00 00 00 07 ") {
    char hexLength[8];
    // The item's length counts its four header bytes and the password: "secret" gives 10, written
    // "0a ".
    std::snprintf(hexLength, sizeof hexLength, "%02zx ", password.size() + 4);
    return Hex(std::string("00 02 00 00 ") + mac +
               "00 00 00 0a 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12 "00 09 00 " + hexLength + "'" +
               password + "'");
}

const std::vector<uint8_t> kDiscover =
    Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12);

TEST(AgentTriggerTest, RepliesByteForByte) {
    // The replies differ from one another only in the byte right after the command byte and, under
    // minor-zero, in the fourth byte. That byte is 00 for the right password, 02 for a wrong or
    // missing one and 04 for a malformed item. Every reply echoes the request's sequence counter,
    // 01 02.
    const struct {
        const char* name;
        const char* lines;
        std::vector<uint8_t> request;
        std::string reply; // empty: silence
    } kCases[] = {
        {"right password", "", Trigger("secret"),
         "00 02 00 01 02 00 00 00 00 07 00 02 00 0b 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"wrong password", "", Trigger("Secret"),
         "00 02 00 01 02 00 00 00 00 07 00 02 00 0b 00 02 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"no password", "",
         Hex("00 02 00 00 02 00 00 00 00 07 00 00 00 0a 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12),
         "00 02 00 01 02 00 00 00 00 07 00 02 00 0b 00 02 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"a switch that cannot be configured takes firmware", "configurable = no",
         Trigger("secret"),
         "00 02 00 01 02 00 00 00 00 07 00 02 00 0b 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"reply faults still apply", "fault = minor-zero", Trigger("secret"),
         "00 02 00 00 02 00 00 00 00 07 00 02 00 0b 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"malformed password item", "",
         Hex("00 02 00 00 02 00 00 00 00 07 00 00 00 0a 00 00 4e 4c 4d 4f " Z6 "01 02 " Z12
             "00 09 00 0a 'pw'"),
         "00 02 00 01 02 00 00 00 00 07 00 02 00 0b 00 04 4e 4c 4d 4f " Z6 "01 02 " Z12},
        {"silent to the trigger", "trigger = silent", Trigger("secret"), ""},
        {"another switch's MAC", "", Trigger("secret", "02 00 00 00 00 08 "), ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ConfigResult config = ParseConfig(std::string(kSwitch) + c.lines + "\n");
        ASSERT_EQ(config.errors, std::vector<std::string>{});
        // An empty reply text gives an empty datagram, which is the expected silence.
        EXPECT_EQ(Answer(config.switches[0], c.request), Hex(c.reply));
    }
}

TEST(AgentTriggerTest, ARestartSilencesTheSwitchThenItComesBackConfigurable) {
    ConfigResult config = ParseConfig(std::string(kSwitch) + "configurable = no\n"
                                                             "restart-time = 8\n");
    SwitchConfig& sw = config.switches.at(0);
    // Byte 13 of the discovery reply is 12 while the switch is set as not configurable.
    ASSERT_EQ(Answer(sw, kDiscover, 1000).at(13), 12);
    StartRestart(sw, 1000);
    EXPECT_EQ(Answer(sw, kDiscover, 1000), Datagram{});
    EXPECT_EQ(Answer(sw, Trigger("secret"), 8999), Datagram{});
    // Eight seconds after the restart at 1000 ms, at 9000 ms, the switch answers again with byte
    // 13 now 2; at 8999 ms it was still silent.
    EXPECT_EQ(Answer(sw, kDiscover, 9000).at(13), 2);

    sw.restartMs = -1; // never comes back
    StartRestart(sw, 10000);
    // Even at the clock value UINT64_MAX - 1 the switch stays silent.
    EXPECT_EQ(Answer(sw, kDiscover, UINT64_MAX - 1), Datagram{});
}

} // namespace
} // namespace nelumo::agent
