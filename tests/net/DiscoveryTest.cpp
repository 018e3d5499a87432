/*
 * Drives Discovery against fake sockets and fake timers. Pressing Discover empties the discovery
 * list and its table, then drops the group membership at once. It rejoins the group at 200 ms and,
 * at 500 ms, broadcasts the request and sends the same bytes to the group. The fixture's three
 * sockets share one FakeSocket::Shared record, so their creation order fixes their indices, and
 * its log and failure list let each test watch and break single steps. Outcomes reach the message
 * boxes only through Told.
 */
#include "net/Discovery.h"
#include "texts/OutcomeNotices.h"

#include "net/NetFixture.h"
#include "protocol/FieldText.h"
#include "support/FakeSocket.h"
#include "support/Switches.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::FakeSocket;

// The discovery request as a switch receives it.
const std::vector<uint8_t> kDiscoveryRequest = {
    0x00, 0x02, 0x00, 0x00,                               // protocol 2, minor 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // no MAC
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00,                   // interface 0, command 1, status 0
    0x4e, 0x4c, 0x4d, 0x4f,                               // tag
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // reserved
    0x00, 0x00,                                           // sequence
    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, // reserved
};

struct DiscoveryTest : ::testing::Test, test::ListsFixture {
    FakeSocket::Shared shared;
    // Every socket this Sockets opens is a FakeSocket appended to shared.sockets in creation
    // order.
    Sockets sockets{[this] { return std::make_unique<FakeSocket>(shared); }, boxes, settings,
                    timers};
    Discovery discovery{sockets, lists, settings};

    // What the window does with how the requests went: a failed send in its box.
    std::function<void(const Outcome&)> Told() {
        return [this](const Outcome& sent) {
            // An outcome that maps to no notice posts nothing, which is why a fully successful
            // discovery leaves boxes.shown empty.
            if (const std::optional<Notice> notice = NoticeOf(sent)) {
                boxes.Post(*notice);
            }
        };
    }

    // Creates the broadcast, group and unicast sockets in that order, so they sit at indices 0, 1
    // and 2, then clears the log so tests see only the steps Discover takes.
    DiscoveryTest() {
        sockets.CreateBroadcastSocket();
        sockets.CreateGroupSocket();
        sockets.CreateUnicastSocket();
        shared.log.clear();
    }
    FakeSocket& Broadcast() { return *shared.sockets[0]; }
    FakeSocket& Group() { return *shared.sockets[1]; }
};

TEST_F(DiscoveryTest, RejoinsTheGroupThenBroadcastsAndSendsToTheGroup) {
    // A stale row that must vanish as soon as Discover is pressed.
    SwitchRecord old{};
    SetFieldText(old.macText, "x");
    lists.AppendDiscovery(old);
    discovery.OnDiscover(Told());
    // The list and its table are emptied together, before the half second of the re-join.
    EXPECT_EQ(discoveryList.RowCount(), 0);
    EXPECT_TRUE(IsFree(tables.discoveryTable[0]));
    EXPECT_EQ(shared.log, std::vector<std::string>{"drop 239.255.100.200"});
    // The drop comes at 0 ms, the join at 200 ms and the sends at 500 ms, so 199 ms leaves only
    // the drop logged.
    timers.Advance(199);
    EXPECT_EQ(shared.log.size(), 1u);
    timers.Advance(1);
    EXPECT_EQ(shared.log.back(), "join 239.255.100.200");
    // At 499 ms nothing has gone out; the last millisecond releases the broadcast setup and one
    // send from each socket, both logged for port 23058.
    timers.Advance(299);
    EXPECT_TRUE(Broadcast().sent.empty());
    timers.Advance(1);
    EXPECT_EQ(shared.log, (std::vector<std::string>{"drop 239.255.100.200", "join 239.255.100.200",
                                                    "broadcast", "send 23058", "send 23058"}));
    ASSERT_EQ(Broadcast().sent.size(), 1u);
    EXPECT_EQ(Broadcast().sent[0].address, 0xFFFFFFFFu);
    EXPECT_EQ(Broadcast().sent[0].port, 23058);
    EXPECT_EQ(Broadcast().sent[0].bytes, kDiscoveryRequest);
    ASSERT_EQ(Group().sent.size(), 1u);
    EXPECT_EQ(Group().sent[0].address, 0xEFFF64C8u); // 239.255.100.200
    EXPECT_EQ(Group().sent[0].bytes, kDiscoveryRequest);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DiscoveryTest, FailuresStopWhereTheySay) {
    struct Case {
        const char* failing;
        const char* message;
        size_t broadcasts, groupSends;
    } cases[] = {
        {"broadcast", "Set socketopt error", 0, 0},
        {"send 23058", "Please make sure your computer has an IP address.", 0, 0},
    };
    // The cases share one fixture, so the sent counts accumulate across them; they stay zero
    // because a failing step records no datagram.
    for (const Case& c : cases) {
        boxes.shown.clear();
        shared.failures = {c.failing};
        discovery.OnDiscover(Told());
        // RunAll passes the re-join delay so the sends are attempted; each case must yield exactly
        // one box.
        timers.RunAll();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.failing;
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(Broadcast().sent.size(), c.broadcasts);
        EXPECT_EQ(Group().sent.size(), c.groupSends);
    }
}

TEST_F(DiscoveryTest, AFailedGroupSendFollowsTheBroadcast) {
    // Only the group socket's send fails.
    struct FailingGroup : FakeSocket {
        using FakeSocket::FakeSocket;
        bool SendTo(uint32_t, uint16_t, const uint8_t*, size_t) override { return false; }
    };
    // The factory's second call, the group socket, gets a socket whose every send fails; these
    // sockets follow the fixture's three in shared.sockets, so this broadcast socket is index 3.
    Sockets failing{[this, n = 0]() mutable -> std::unique_ptr<DatagramSocket> {
                        if (n++ == 1)
                            return std::make_unique<FailingGroup>(shared);
                        return std::make_unique<FakeSocket>(shared);
                    },
                    boxes, settings, timers};
    failing.CreateBroadcastSocket();
    failing.CreateGroupSocket();
    Discovery d(failing, lists, settings);
    d.OnDiscover(Told());
    timers.RunAll();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Discovery sento fail");
    // The broadcast went out before the group send failed and raised the box.
    EXPECT_EQ(shared.sockets[3]->sent.size(), 1u);
}

TEST_F(DiscoveryTest, ASecondDiscoverWhileRepliesArriveKeepsOneRowPerSwitch) {
    // Two switches answer, and go on answering while Discover is pressed again: the replies
    // that arrive during the re-join land in the emptied list, as later ones do.
    const auto reply = [this](const char* mac, const char* ip) {
        DeviceEntry record = test::AnsweredSwitch(mac, ip);
        lists.OnDeviceReport(record);
    };
    discovery.OnDiscover(Told());
    timers.RunAll();
    reply("02005e00000a", "198.51.100.10");
    reply("02005e00000b", "198.51.100.11");
    // A second press empties the list immediately, so rows seen before it count for nothing.
    discovery.OnDiscover(Told());
    EXPECT_EQ(discoveryList.RowCount(), 0);
    EXPECT_TRUE(IsFree(tables.discoveryTable[0]));
    reply("02005e00000b", "198.51.100.11");
    timers.Advance(200);
    reply("02005e00000a", "198.51.100.10");
    timers.Advance(300);
    reply("02005e00000b", "198.51.100.11");
    reply("02005e00000a", "198.51.100.10");
    // Rows keep the order of the first reply after the press: b answered during the re-join, a
    // after it; repeats update their row instead of adding one, leaving slot 2 free.
    ASSERT_EQ(discoveryList.RowCount(), 2);
    EXPECT_EQ(discoveryList.Text(0, 0), "02005e00000b");
    EXPECT_EQ(discoveryList.Text(1, 0), "02005e00000a");
    EXPECT_EQ(FieldText(tables.discoveryTable[0].macText), "02005e00000b");
    EXPECT_EQ(FieldText(tables.discoveryTable[1].macText), "02005e00000a");
    EXPECT_TRUE(IsFree(tables.discoveryTable[2]));
}

TEST_F(DiscoveryTest, TheRejoinRunsTheNextStepHalfASecondLaterUnlessTheSocketsClosed) {
    int steps = 0;
    sockets.RejoinGroup([&] { ++steps; });
    timers.Advance(499);
    EXPECT_EQ(steps, 0);
    timers.Advance(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(shared.log,
              (std::vector<std::string>{"drop 239.255.100.200", "join 239.255.100.200"}));
    // CloseAll before the delay ends cancels the pending step, so the count stays at 1.
    sockets.RejoinGroup([&] { ++steps; });
    sockets.CloseAll();
    timers.RunAll();
    EXPECT_EQ(steps, 1);
}

TEST_F(DiscoveryTest, EveryMonitoredSwitchIsExpectedToAnswer) {
    const char* addresses[] = {"198.51.100.11", "198.51.100.12", "198.51.100.13"};
    for (int i = 0; i < 3; ++i) {
        SwitchRecord monitored{};
        SetFieldText(monitored.ipText, addresses[i]);
        lists.AppendMonitor(monitored);
    }
    // Row 0 answered last time and has an unanswered count of 2; row 1 did not answer, with a
    // count of 2; row 2 has no history.
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = 1; });
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.unansweredCount = 2; });
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.unansweredCount = 2; });
    discovery.OnDiscover(Told());
    // An answered switch has both fields reset; an unanswered one has its count raised by one (2
    // to 3, 0 to 1); slot 3, past the three appended rows, is untouched.
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 0);
    EXPECT_EQ(tables.monitorTable[0].answered, 0);
    EXPECT_EQ(tables.monitorTable[1].unansweredCount, 3);
    EXPECT_EQ(tables.monitorTable[2].unansweredCount, 1);
    EXPECT_EQ(tables.monitorTable[3].unansweredCount, 0);
}

} // namespace
} // namespace nelumo
