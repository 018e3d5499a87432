/*
 * Tests how a switch takes configuration requests: which items it applies, which make it refuse
 * the whole request, what status it answers, and when it stays silent. Requests built by Request
 * go to Answer, or to Respond with a RequestContext whose claimAddress calls are recorded, and
 * Settings flattens the switch into text for comparison. Statuses seen are 0 applied, 2 missing or
 * wrong password, 4 refused item, 6 failed DHCP refresh. Command 3 (by MAC) is answered with 4 and
 * command 7 (by address) with 8.
 */
#include "SetRequest.h"
#include "AgentTestSupport.h"
#include "ConfigFile.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using test::Answer;
using test::kTag;

#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "
#define MAC "02 4e 4c 00 00 14 "

// A switch of interface version 3 with the password "pw"; its default capability word 0 is
// 0x2003ff (types 1 to 10 and the group interval).
constexpr const char* kSwitch = R"([switch]
ip = 198.51.100.20
mac = 02:4e:4c:00:00:14
product = P
name = N
location = L
gateway = 198.51.100.1
trap = 198.51.100.1
group-interval = 120
password = pw
)";

// Each call parses a fresh copy, so cases never share state; the added lines bring settings such
// as version, capabilities or faults.
SwitchConfig MakeSwitch(const std::string& lines = "") {
    ConfigResult config = ParseConfig(std::string(kSwitch) + lines + "\n");
    EXPECT_EQ(config.errors, std::vector<std::string>{});
    return config.switches.at(0);
}

// A request as the program sends it: version 2.0.0 (2.1.3 for a DHCP refresh), the target's
// MAC, the command, sequence 0x1234, then the attribute items.
std::vector<uint8_t> Request(const char* command, const std::string& items,
                             const char* version = "00 02 00 00 ", const char* iface = "00 00 ",
                             const char* mac = MAC) {
    // The bytes come out as version (4), MAC (6), interface (2), a zero byte, the command at
    // offset 13, a zero status, the tag at 16, six zeros, sequence 12 34 at 26 and twelve zeros:
    // 40 bytes before the items.
    return Hex(std::string(version) + mac + iface + "00 " + command +
               " 00 00 4e 4c 4d 4f " Z6 "12 34 " Z12 + items);
}

// The settings a reply reports, in a line that shows what changed.
std::string Settings(const SwitchConfig& sw) {
    auto dotted = [](uint32_t address) {
        char text[INET_ADDRSTRLEN] = {};
        const uint32_t wire = htonl(address);
        inet_ntop(AF_INET, &wire, text, sizeof text);
        return std::string(text);
    };
    return sw.productName + "|" + sw.systemName + "|" + sw.location + "|" + dotted(sw.ip) + "|" +
           dotted(sw.subnetMask) + "|" + dotted(sw.gateway) + "|" + dotted(sw.trapIp) + "|dhcp " +
           std::to_string(sw.dhcpState) + "|interval " + std::to_string(sw.groupInterval) +
           "|password " + sw.password;
}

constexpr const char* kUnchanged = "P|N|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|"
                                   "dhcp 0|interval 120|password pw";

// The password item: type 9, length 6 for the two bytes of 'pw' plus the four of the item header.
#define PW "00 09 00 06 'pw' "

TEST(AgentSetRequestTest, AConfigurationIsAnsweredWithTheSettingsAfterIt) {
    SwitchConfig sw = MakeSwitch();
    const auto request = Request("07", PW "00 02 00 0a 'core-1' 00 03 00 08 'Hall'");
    // Command 8 answers command 7, interface version 3 sits at offsets 10 and 11, and the items
    // list the switch after the change: the new name and location, DHCP as two bytes 00 00 because
    // it is off, and the default capability word 0x2003ff.
    const auto expected =
        Hex("00 02 00 01 " MAC "00 03 00 08 00 00 4e 4c 4d 4f " Z6 "12 34 " Z12 "00 01 00 05 'P' "
            "00 02 00 0a 'core-1' "
            "00 03 00 08 'Hall' "
            "00 04 00 08 c6 33 64 14 "
            "00 05 00 08 ff ff ff 00 "
            "00 06 00 08 c6 33 64 01 "
            "00 07 00 08 c6 33 64 01 "
            "00 0a 00 06 00 00 "
            "00 16 00 08 00 00 00 78 "
            "00 81 00 14 00 20 03 ff 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Answer(sw, request), expected);
}

TEST(AgentSetRequestTest, WhatASwitchTakesAndRefuses) {
    // Capability bit n-1 allows item type n. With 0x2, only the system name is allowed, so no
    // password is asked for and the location item is ignored. 0x1ff lacks bits 9 and 21, so DHCP
    // (type 10) and the group interval (type 0x16) are skipped. A refused value leaves the whole
    // request unapplied.
    const struct {
        const char* name;
        const char* lines; // added to the switch's configuration
        std::vector<uint8_t> request;
        uint16_t status;
        // Worked values: group interval 0x4c9 (1225) is taken, 0x77 (119) is refused, and a
        // 21-character name has length 0x19 (21 plus 4). The DHCP refresh cases send version 2.1
        // with interface 3: success applies none of the items, a configured failure gives 6 and a
        // wrong password gives 2.
        std::string after;
    } kCases[] = {
        {"wrong password", "", Request("07", "00 09 00 06 'PW' 00 02 00 05 'x'"), 2, kUnchanged},
        {"no password", "", Request("07", "00 02 00 05 'x'"), 2, kUnchanged},
        {"no password needed without its capability bit", "capabilities = 0x2 0 0 0",
         Request("07", "00 02 00 05 'x' 00 03 00 05 'y'"), 0,
         "P|x|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 0|interval 120|"
         "password pw"},
        {"every settable attribute", "",
         Request("03", PW "00 01 00 05 'Q' 00 02 00 05 'M' 00 03 00 04 "
                          "00 04 00 08 cb 00 71 09 00 06 00 08 cb 00 71 fe "
                          "00 07 00 08 00 00 00 00 00 05 00 08 ff ff fe 00 "
                          "00 08 00 07 'new' 00 0a 00 06 00 00 00 16 00 08 00 00 04 c9"),
         0,
         "Q|M||203.0.113.9|255.255.254.0|203.0.113.254|0.0.0.0|dhcp 0|interval 1225|password new"},
        {"items without their capability bit are ignored", "capabilities = 0x1ff 0 0 0",
         Request("07", PW "00 0a 00 06 00 01 00 16 00 08 00 00 00 00 00 02 00 05 'x'"), 0,
         "P|x|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 0|interval 120|"
         "password pw"},
        {"group interval 0 turns the feature off", "", Request("07", PW "00 16 00 08 00 00 00 00"),
         0,
         "P|N|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 0|interval 0|"
         "password pw"},
        {"DHCP turned on with zero addresses keeps the lease", "",
         Request("07", PW "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 "
                          "00 07 00 08 c6 33 64 01 00 05 00 08 00 00 00 00 00 0a 00 06 00 01"),
         0,
         "P|N|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 1|interval 120|"
         "password pw"},
        {"zero addresses while DHCP stays on", "dhcp = on",
         Request("07", PW "00 04 00 08 00 00 00 00 00 05 00 08 00 00 00 00"), 0,
         "P|N|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 1|interval 120|"
         "password pw"},
        {"zero address without DHCP", "", Request("07", PW "00 04 00 08 00 00 00 00"), 4,
         kUnchanged},
        {"DHCP of interface version 1 in one byte", "version = 2.1.1\ncapabilities = 0x3ff 0 0 0",
         Request("07", PW "00 0a 00 05 01"), 0,
         "P|N|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 1|interval 120|"
         "password pw"},
        {"two-byte DHCP to interface version 1", "version = 2.1.1",
         Request("07", PW "00 0a 00 06 00 01"), 4, kUnchanged},
        {"one-byte DHCP to interface version 3", "", Request("07", PW "00 0a 00 05 01"), 4,
         kUnchanged},
        {"address outside the lab", "", Request("07", PW "00 04 00 08 0a 00 00 05"), 4, kUnchanged},
        {"the workstation's address", "", Request("07", PW "00 04 00 08 c6 33 64 01"), 4,
         kUnchanged},
        {"a broadcast address", "", Request("07", PW "00 04 00 08 cb 00 71 ff"), 4, kUnchanged},
        {"mask with a gap", "", Request("07", PW "00 05 00 08 ff 00 ff 00"), 4, kUnchanged},
        {"trap receiver outside the lab", "", Request("07", PW "00 07 00 08 7f 00 00 01"), 4,
         kUnchanged},
        {"group interval 119", "", Request("07", PW "00 16 00 08 00 00 00 77"), 4, kUnchanged},
        {"system name of 21 characters", "",
         Request("07", PW "00 02 00 19 '" + std::string(21, 'n') + "'"), 4, kUnchanged},
        {"empty new password", "", Request("07", PW "00 08 00 04"), 4, kUnchanged},
        {"a refused value keeps the good ones out too", "",
         Request("07", PW "00 02 00 05 'x' 00 16 00 08 00 00 00 77"), 4, kUnchanged},
        {"unknown types are skipped", "",
         Request("07", PW "00 81 00 14 " Z6 Z6 "00 00 00 00 00 15 00 06 ab cd 00 02 00 05 'x'"), 0,
         "P|x|L|198.51.100.20|255.255.255.0|198.51.100.1|198.51.100.1|dhcp 0|interval 120|"
         "password pw"},
        {"item length below 4", "", Request("07", PW "00 02 00 03 'x'"), 4, kUnchanged},
        {"item running past the end", "", Request("07", PW "00 02 00 09 'x'"), 4, kUnchanged},
        {"address of 6 bytes", "", Request("07", PW "00 04 00 0a c6 33 64 15 00 00"), 4,
         kUnchanged},
        {"trailing bytes that make no item", "", Request("07", PW "00 02"), 4, kUnchanged},
        {"DHCP refresh: success, nothing applied", "",
         Request("07", PW "00 02 00 05 'x' 00 0a 00 06 00 01", "00 02 00 01 ", "00 03 "), 0,
         kUnchanged},
        {"DHCP refresh by MAC that fails", "dhcp-refresh = fail",
         Request("03", PW "00 0a 00 06 00 01", "00 02 00 01 ", "00 03 "), 6, kUnchanged},
        {"DHCP refresh with a wrong password", "",
         Request("07", "00 09 00 04", "00 02 00 01 ", "00 03 "), 2, kUnchanged},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SwitchConfig sw = MakeSwitch(c.lines);
        const Datagram reply = Answer(sw, c.request);
        ASSERT_GE(reply.size(), 40u);
        // Command 3 is answered with 4, and every other request here, all command 7, with 8.
        const uint16_t command = c.request[13] == 3 ? 4 : 8;
        EXPECT_EQ(reply[13], command);
        EXPECT_EQ(reply[15], c.status);
        EXPECT_EQ(reply[26], 0x12);
        EXPECT_EQ(reply[27], 0x34);
        EXPECT_EQ(Settings(sw), c.after);
        // The reply reports the switch as it stands now.
        const Datagram report = BuildReport(sw, command, 0, kTag);
        // A fresh report built from the switch after the request is compared past the 40-byte
        // header, showing the reply carries the settings as they stand afterwards, changed or not.
        EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 40, reply.end()),
                  std::vector<uint8_t>(report.begin() + 40, report.end()));
    }
}

// A new address is offered to claimAddress only once every item has passed. A refused claim
// refuses the whole request, so the name 'x' stays out too. An accepted claim moves the switch to
// 198.51.100.21.
TEST(AgentSetRequestTest, ANewAddressIsClaimedLast) {
    const auto move = Request("07", PW "00 02 00 05 'x' 00 04 00 08 c6 33 64 15");
    std::vector<uint32_t> asked;
    RequestContext context;
    context.headerTag = kTag;
    context.claimAddress = [&](uint32_t address) {
        asked.push_back(address);
        return false;
    };
    SwitchConfig sw = MakeSwitch();
    Datagram reply = Respond(sw, move.data(), move.size(), context);
    EXPECT_EQ(reply.at(15), 4);
    EXPECT_EQ(asked, std::vector<uint32_t>{0xC6336415});
    EXPECT_EQ(Settings(sw), kUnchanged);

    context.claimAddress = [&](uint32_t address) {
        asked.push_back(address);
        return true;
    };
    reply = Respond(sw, move.data(), move.size(), context);
    EXPECT_EQ(reply.at(15), 0);
    EXPECT_EQ(sw.ip, 0xC6336415u);
    // Its own address again, or a refused value: nothing to claim.
    asked.clear();
    const auto same = Request("07", PW "00 04 00 08 c6 33 64 15");
    EXPECT_EQ(Respond(sw, same.data(), same.size(), context).at(15), 0);
    // Group interval 1 is refused and that check comes before any claim, so asked stays empty.
    const auto refused = Request("07", PW "00 04 00 08 c6 33 64 16 00 16 00 08 00 00 00 01");
    EXPECT_EQ(Respond(sw, refused.data(), refused.size(), context).at(15), 4);
    EXPECT_EQ(asked, std::vector<uint32_t>{});
}

// A repeated request by MAC gets the first reply again without being run: running it would now
// fail with status 2, since it still names 'pw'. With answer-once, a copy or another request with
// the same sequence gets no reply, and a request for another MAC is never answered.
TEST(AgentSetRequestTest, CopiesOfARequestByMac) {
    // A password change by MAC arrives twice, by broadcast and through the group.
    const auto change = Request("03", PW "00 08 00 07 'new'");
    const auto otherMac =
        Request("03", PW "00 08 00 07 'new'", "00 02 00 00 ", "00 00 ", "02 4e 4c 00 00 15 ");

    SwitchConfig sw = MakeSwitch();
    const Datagram first = Answer(sw, change);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[15], 0);
    EXPECT_EQ(Answer(sw, change), first); // not carried out again: the old password is gone
    EXPECT_EQ(sw.password, "new");
    EXPECT_EQ(Answer(sw, otherMac), Datagram{});

    SwitchConfig once = MakeSwitch("answer-once = yes");
    EXPECT_EQ(Answer(once, change), first);
    EXPECT_EQ(Answer(once, change), Datagram{});
    // Another request with the same number is neither carried out nor answered.
    EXPECT_EQ(Answer(once, Request("03", "00 09 00 07 'new' 00 02 00 05 'x'")), Datagram{});
    EXPECT_EQ(once.systemName, "N");

    // By address, the header's MAC is not looked at, and each request is carried out.
    SwitchConfig unicast = MakeSwitch();
    const auto byAddress =
        Request("07", PW "00 08 00 07 'new'", "00 02 00 00 ", "00 00 ", "00 00 00 00 00 00 ");
    EXPECT_EQ(Answer(unicast, byAddress).at(15), 0);
    // The second identical request by address is carried out again and fails with 2, because the
    // first one changed the password.
    EXPECT_EQ(Answer(unicast, byAddress).at(15), 2);
    // By broadcast, a request by address is only for the switch whose MAC it carries.
    SwitchConfig shared = MakeSwitch();
    EXPECT_EQ(Answer(shared, byAddress, 0, true), Datagram{});
    EXPECT_EQ(shared.password, "pw");
    EXPECT_EQ(Answer(shared, Request("07", PW "00 08 00 07 'new'"), 0, true).at(15), 0);
    EXPECT_EQ(shared.password, "new");
}

// A switch that is not configurable answers command 7 with command 0x0c and a bare header, still
// echoing sequence 12 34, and applies nothing.
TEST(AgentSetRequestTest, ASwitchThatCannotBeConfiguredSaysSo) {
    SwitchConfig sw = MakeSwitch("configurable = no");
    EXPECT_EQ(Answer(sw, Request("07", PW "00 02 00 05 'x'")),
              Hex("00 02 00 01 " MAC "00 03 00 0c 00 00 4e 4c 4d 4f " Z6 "12 34 " Z12));
    EXPECT_EQ(sw.systemName, "N");
}

// lastRequest holds the last request meant for this switch and lastRequestByCommand the last one
// for each command; the by-MAC request for another switch, sent last, is kept in neither.
TEST(AgentSetRequestTest, TheLastRequestIsKeptByCommand) {
    SwitchConfig sw = MakeSwitch();
    const auto set = Request("07", PW);
    const auto poll =
        Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12);
    const auto notMine = Request("03", PW, "00 02 00 00 ", "00 00 ", "02 00 00 00 00 01 ");
    Answer(sw, set);
    Answer(sw, poll);
    Answer(sw, notMine);
    EXPECT_EQ(sw.lastRequest, poll);
    EXPECT_EQ(sw.lastRequestByCommand.at(7), set);
    EXPECT_FALSE(sw.lastRequestByCommand.contains(3));
}

} // namespace
} // namespace nelumo::agent
