// The DHCP refresh request: the switch's own settings with its DHCP client on and the
// addresses cleared, marked as a refresh in its header.
#include "config/ConfigFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace nelumo {
namespace {

using test::Hex;
using test::Ip;

// The switch's MAC in the spaced form that test::SetHeader takes; it is the same address that the
// cases pass unspaced to DhcpSwitch as "02005e00000b".
constexpr const char* kMacA = "02 00 5e 00 00 0b";

// A switch with its DHCP client on, as the DHCP Refresh button requires.
DeviceEntry DhcpSwitch(const char* mac, const char* ip) {
    DeviceEntry entry = test::ReportedSwitch(mac, ip);
    // Any other field of the reported switch is left as test::ReportedSwitch made it. A case can
    // still overwrite this state afterwards, as the third case does.
    entry.dhcpState = kDhcpStateOn;
    return entry;
}

// The tests that loop over cases build a fresh test::ConfigFixture for each case instead of using
// the members this struct inherits.
struct DhcpRefreshTest : ::testing::Test, test::ConfigFixture {};

TEST_F(DhcpRefreshTest, TheRequestRepeatsWhatTheSwitchReported) {
    // reported changes the switch before it is monitored. typed is the password entered in the
    // dialog. attributes is the expected datagram after the header.
    struct Case {
        const char* name;
        std::function<void(DeviceEntry&)> reported;
        const char* typed;
        const char* attributes;
    } cases[] = {
        {"DHCP on, group interval 300", [](DeviceEntry&) {}, "admin",
         "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 01 2c"},
        {"an empty password is sent empty", [](DeviceEntry&) {}, "",
         "00 09 00 04 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 01 2c"},
        {"another DHCP state and no group interval",
         [](DeviceEntry& e) {
             // The request carries whatever DHCP state was reported rather than forcing it on. Per
             // the case name, no group interval is sent when none was reported.
             e.dhcpState = 5;
             e.groupInterval = kGroupIntervalNotReported;
         },
         "admin",
         "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 00 00 00 00 00 0a 00 06 00 05"},
        {"group interval 0 is sent", [](DeviceEntry& e) { e.groupInterval = 0; }, "pw",
         "00 09 00 06 'pw' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 00 00"},
        {"a stored password is not sent",
         [](DeviceEntry& e) { SetFieldText(e.password, "stored"); }, "",
         "00 09 00 04 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 01 2c"},
        {"only what the capability mask allows", [](DeviceEntry& e) { e.capabilities[0] = 0x109; },
         "admin", "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 04 00 08 00 00 00 00"},
    };
    // Each case gets its own fixture f, so the sends and boxes of one case never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        DeviceEntry a = DhcpSwitch("02005e00000b", "198.51.100.11");
        // The change is applied before Monitor, so the monitor table holds the changed record from
        // the start.
        c.reported(a);
        f.Monitor(a);
        // The dialog is opened for row 0 of the monitor list. RefreshDhcp then applies it with the
        // typed password.
        ASSERT_TRUE(f.Launch(DeviceCommand::DhcpRefresh, ListOrigin::Monitor, 0));
        f.RefreshDhcp(c.typed);
        ASSERT_EQ(f.Unicast().sent.size(), 1u);
        // Together with the check above, this shows that the unicast datagram is the only one
        // sent.
        EXPECT_EQ(f.SentCount(), 1u);
        EXPECT_EQ(f.Unicast().sent[0].address, Ip("198.51.100.11"));
        EXPECT_EQ(f.Unicast().sent[0].port, test::kAgentPort);
        EXPECT_EQ(f.Unicast().sent[0].bytes,
                  Hex(test::SetHeader(CMD_SET_UNICAST, kMacA, 0, true) + c.attributes));
        // A successful send shows no message box.
        EXPECT_TRUE(f.boxes.shown.empty());
    }
}

TEST_F(DhcpRefreshTest, TheSwitchIsTakenAsItStandsAtApply) {
    Monitor(DhcpSwitch("02005e00000b", "198.51.100.11"));
    // The switch is marked as not answered with two misses so far. After apply, the count reads 3.
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.unansweredCount = 2; });
    // The sequence advanced here is the 7 that the expected header carries, where the other tests
    // expect 0.
    AdvanceSequence(7);
    ASSERT_TRUE(Launch(DeviceCommand::DhcpRefresh, ListOrigin::Monitor, 0));
    // A report that arrives while the dialog is open changes the request.
    tables.monitorTable.Edit(0,
                             [&](SwitchRecord& held) { SetFieldText(held.systemName, "renamed"); });
    tables.monitorTable.Edit(0,
                             [](SwitchRecord& held) { held.trapIpAddress = Ip("198.51.100.9"); });
    RefreshDhcp("admin");
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(Unicast().sent[0].bytes,
              Hex(test::SetHeader(CMD_SET_UNICAST, kMacA, 7, true) +
                  "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0b 'renamed' "
                  "00 03 00 0a 'rack 1' 00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 "
                  "00 07 00 08 c6 33 64 09 00 05 00 08 00 00 00 00 00 0a 00 06 00 01 "
                  "00 16 00 08 00 00 01 2c"));
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 3);
    // The target's MAC is remembered as pending until a reply comes.
    EXPECT_EQ(PendingMac(), "02005e00000b");
    // The switch's own address is the one a reply is matched by.
    EXPECT_EQ(protocolState.PendingSetIp(), Ip("198.51.100.11"));
}

TEST_F(DhcpRefreshTest, ADiscoveredSwitchGetsABroadcastAndAGroupDatagramWithTheSameBytes) {
    Monitor(test::ReportedSwitch("02005e00000d", "198.51.100.13"));
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    Discovered(DhcpSwitch("02005e00000c", "198.51.100.12"));
    // With Discovery as the origin, row 0 is the discovered switch, not the monitored one.
    ASSERT_TRUE(Launch(DeviceCommand::DhcpRefresh, ListOrigin::Discovery, 0));
    RefreshDhcp("admin");
    ASSERT_EQ(Broadcast().sent.size(), 1u);
    ASSERT_EQ(Group().sent.size(), 1u);
    EXPECT_TRUE(Unicast().sent.empty());
    // The limited broadcast address 255.255.255.255.
    EXPECT_EQ(Broadcast().sent[0].address, 0xFFFFFFFFu);
    EXPECT_EQ(Group().sent[0].address, test::kGroupAddress);
    // This is built with CMD_SET_BROADCAST instead of CMD_SET_UNICAST. Both sockets must carry
    // exactly these bytes.
    const std::vector<uint8_t> datagram =
        Hex(test::SetHeader(CMD_SET_BROADCAST, "02 00 5e 00 00 0c", 0, true) +
            "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
            "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
            "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 01 2c");
    EXPECT_EQ(Broadcast().sent[0].bytes, datagram);
    EXPECT_EQ(Group().sent[0].bytes, datagram);
    // Row 0 of the monitor table is the other switch, 02005e00000d, marked not answered above. It
    // ends at 1 after a refresh aimed elsewhere.
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 1);
    EXPECT_EQ(PendingMac(), "02005e00000c");
}

TEST_F(DhcpRefreshTest, FailedSendsShowOwnerlessBoxes) {
    struct Case {
        ListOrigin origin;
        int failing; // socket: 0 broadcast, 1 group, 2 unicast
        const char* shown;
        // The number of send attempts expected on the group socket. It is 0 when the broadcast
        // fails first, and 1 when the group send itself is the one that fails.
        int groupSends;
    } cases[] = {
        // Unlike the other dialogs' message, without a full stop.
        {ListOrigin::Monitor, 2, "Error [error] Unicast set send error", 0},
        {ListOrigin::Discovery, 0, "Error [error] UDP set send error", 0},
        {ListOrigin::Discovery, 1, "Error [error] UDP set send error", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        test::ConfigFixture f;
        f.Monitor(DhcpSwitch("02005e00000b", "198.51.100.11"));
        f.Discovered(DhcpSwitch("02005e00000c", "198.51.100.12"));
        // Sockets are picked by their index in created. at() throws if fewer sockets than that
        // were created.
        f.created.at(size_t(c.failing))->failSends = true;
        ASSERT_TRUE(f.Launch(DeviceCommand::DhcpRefresh, c.origin, 0));
        f.RefreshDhcp("admin");
        EXPECT_EQ(test::Shown(f.boxes), std::vector<std::string>{c.shown});
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        // The box has no owner window.
        EXPECT_TRUE(f.boxes.shown[0].ownerless);
        // A failed broadcast ends the apply before the group socket is tried. A monitored switch
        // never uses the group socket.
        EXPECT_EQ(f.Group().sendAttempts, c.groupSends);
    }
}

} // namespace
} // namespace nelumo
