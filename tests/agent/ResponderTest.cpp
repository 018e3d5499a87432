/*
 * Checks how a configured switch answers discovery and poll datagrams by comparing whole byte
 * strings. Each case parses a configuration text with ParseConfig, builds the request with Hex,
 * passes both to Answer and expects the exact reply, or an empty one when the switch must stay
 * silent. The replies show a 40-byte header that echoes the request's sequence bytes at offsets 26
 * and 27. For protocol version 2, type-length-value items follow, and each item's length counts
 * its own four header bytes.
 */
#include "Responder.h"
#include "AgentTestSupport.h"
#include "ConfigFile.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using test::Answer;
using test::kTag;

// Byte runs used in the datagrams below: the six reserved bytes at offset 20 and the twelve at
// offset 28.
#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "

// Requests as the program sends them.
constexpr const char* kDiscover = "00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 "
                                  "4e 4c 4d 4f " Z6 "00 00 " Z12;
// The poll differs from the discovery in its command byte at offset 13 (5 instead of 1) and in its
// sequence bytes be ef, which the reply must copy back.
constexpr const char* kPoll = "00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 "
                              "4e 4c 4d 4f " Z6 "be ef " Z12;

// A switch with every text and address set.
constexpr const char* kFullSwitch = R"([switch]
ip = 198.51.100.20
mac = 02:4e:4c:00:00:14
product = NL-508
name = core-1
location = Rack A1
mask = 255.255.255.0
gateway = 198.51.100.1
trap = 198.51.100.2
version = 2.1.3
dhcp = on
group-interval = 120
capabilities = 0x002003ff 0 0 0x20000000
)";

TEST(AgentResponderTest, DiscoveryReplyOfAConfiguredSwitch) {
    ConfigResult config = ParseConfig(kFullSwitch);
    ASSERT_EQ(config.errors, std::vector<std::string>{});
    const auto request = Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 "
                             "4e 4c 4d 4f " Z6 "12 34 " Z12);
    // The reply turns command 1 into 2 and sets bytes 2 and 3 to 00 01; interface version 3 from
    // version 2.1.3 lands at offsets 10 and 11. 'NL-508' is 6 bytes plus the 4-byte item header,
    // hence length 0a, and the group interval 120 is 00 00 00 78. The capability item carries the
    // four configured 32-bit words: 16 bytes plus 4 gives 0x14.
    const auto expected = Hex("00 02 00 01 02 4e 4c 00 00 14 00 03 00 02 00 00 "
                              "4e 4c 4d 4f " Z6 "12 34 " Z12 "00 01 00 0a 'NL-508' "
                              "00 02 00 0a 'core-1' "
                              "00 03 00 0b 'Rack A1' "
                              "00 04 00 08 c6 33 64 14 "
                              "00 05 00 08 ff ff ff 00 "
                              "00 06 00 08 c6 33 64 01 "
                              "00 07 00 08 c6 33 64 02 "
                              "00 0a 00 06 00 01 "
                              "00 16 00 08 00 00 00 78 "
                              "00 81 00 14 00 20 03 ff 00 00 00 00 00 00 00 00 20 00 00 00");
    EXPECT_EQ(Answer(config.switches[0], request), expected);
}

// A small switch; each case below adds its version and behaviour.
constexpr const char* kSmallSwitch = R"([switch]
ip = 203.0.113.7
mac = 02-00-00-00-00-07
product = P
name = N
location =
mask = 255.255.0.0
gateway = 203.0.113.1
trap = 0.0.0.0
dhcp = on
)";

// Its texts and addresses, which every full reply of it carries first.
#define SMALL_ITEMS                                                                                \
    "00 01 00 05 'P' 00 02 00 05 'N' 00 03 00 04 "                                                 \
    "00 04 00 08 cb 00 71 07 00 05 00 08 ff ff 00 00 "                                             \
    "00 06 00 08 cb 00 71 01 00 07 00 08 00 00 00 00 "

// The version setting shapes the reply: its first number goes to offset 1 and its last to the
// interface version at offset 11, so 1.1.2 gives protocol 1 with interface 2. Interface version 1
// sends DHCP in one byte and defaults the capability word to 0x1ff; version 2 uses two bytes and
// 0x3ff; a group interval adds 0x200000. Protocol version 1 and a switch that is not configurable
// answer with the header alone.
TEST(AgentResponderTest, RepliesOfOneSwitchByVersionBehaviourAndRequest) {
    // The silent cases cover a tag that differs in its last byte, a 39-byte header, a datagram
    // shaped like a discovery reply and command 0x63.
    const struct {
        const char* name;
        const char* lines;
        std::string request;
        std::string reply; // empty: the switch stays silent
    } kCases[] = {
        {"poll, interface version 1: one-byte DHCP, default capabilities 0x1ff", "version = 2.1.1",
         kPoll,
         "00 02 00 01 02 00 00 00 00 07 00 01 00 06 00 00 4e 4c 4d 4f " Z6 "be ef " Z12 SMALL_ITEMS
         "00 0a 00 05 01 "
         "00 81 00 14 00 00 01 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"interface version 2: two-byte DHCP, default capabilities 0x3ff", "version = 2.1.2",
         kDiscover,
         "00 02 00 01 02 00 00 00 00 07 00 02 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12 SMALL_ITEMS
         "00 0a 00 06 00 01 "
         "00 81 00 14 00 00 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"group interval 0 is reported and adds its capability bit",
         "version = 2.1.3\ngroup-interval = 0", kDiscover,
         "00 02 00 01 02 00 00 00 00 07 00 03 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12 SMALL_ITEMS
         "00 0a 00 06 00 01 00 16 00 08 00 00 00 00 "
         "00 81 00 14 00 20 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"protocol version 1: bare header", "version = 1.1.2", kDiscover,
         "00 01 00 01 02 00 00 00 00 07 00 02 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12},
        {"not configurable: command 12, bare header", "version = 2.1.3\nconfigurable = no", kPoll,
         "00 02 00 01 02 00 00 00 00 07 00 03 00 0c 00 00 4e 4c 4d 4f " Z6 "be ef " Z12},
        {"fault wrong-tag: the tag inverted", "version = 2.1.2\nfault = wrong-tag", kDiscover,
         "00 02 00 01 02 00 00 00 00 07 00 02 00 02 00 00 b1 b3 b2 b0 " Z6 "00 00 " Z12 SMALL_ITEMS
         "00 0a 00 06 00 01 "
         "00 81 00 14 00 00 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"fault minor-zero", "version = 2.1.2\nfault = minor-zero", kDiscover,
         "00 02 00 00 02 00 00 00 00 07 00 02 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12 SMALL_ITEMS
         "00 0a 00 06 00 01 "
         "00 81 00 14 00 00 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"fault status 0x12: status set, attributes kept", "version = 2.1.2\nfault = status 0x12",
         kDiscover,
         "00 02 00 01 02 00 00 00 00 07 00 02 00 02 00 12 4e 4c 4d 4f " Z6 "00 00 " Z12 SMALL_ITEMS
         "00 0a 00 06 00 01 "
         "00 81 00 14 00 00 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"reported-ip: the IP address attribute names another switch's address",
         "version = 2.1.2\nreported-ip = 198.51.100.20", kDiscover,
         "00 02 00 01 02 00 00 00 00 07 00 02 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12
         "00 01 00 05 'P' 00 02 00 05 'N' 00 03 00 04 "
         "00 04 00 08 c6 33 64 14 00 05 00 08 ff ff 00 00 "
         "00 06 00 08 cb 00 71 01 00 07 00 08 00 00 00 00 "
         "00 0a 00 06 00 01 "
         "00 81 00 14 00 00 03 ff 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"fault silent", "fault = silent", kDiscover, ""},
        {"request with another tag", "",
         "00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 4e 4c 4d 4e " Z6 "00 00 " Z12, ""},
        {"request shorter than a header", "",
         "00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 4e 4c 4d 4f " Z6 "00 00 "
         "00 00 00 00 00 00 00 00 00 00 00",
         ""},
        {"a reply is no request", "",
         "00 02 00 01 00 00 00 00 00 00 00 00 00 02 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12, ""},
        {"unknown command", "",
         "00 02 00 00 00 00 00 00 00 00 00 00 00 63 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12, ""},
    };
    // Every case starts from a fresh parse, so a setting in one case never reaches the next; the
    // added lines get a closing newline before parsing.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ConfigResult config = ParseConfig(std::string(kSmallSwitch) + c.lines + "\n");
        ASSERT_EQ(config.errors, std::vector<std::string>{});
        ASSERT_EQ(config.switches.size(), 1u);
        const auto request = Hex(c.request);
        EXPECT_EQ(Answer(config.switches[0], request), Hex(c.reply));
    }
}

} // namespace
} // namespace nelumo::agent
