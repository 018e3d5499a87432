/*
 * Tests the thread that sends a header-only poll request to each switch in the Monitor List. They
 * cover the refresh interval, how each cycle counts unanswered polls, where a cycle stops, and how
 * failed sends are reported. They also check that Start polls at once and that Stop or the
 * destructor ends a long sleep. The fixture's fake socket records each datagram. Its boxes record
 * each notice shown. Its tables hold the monitor entries that `PollCycle` walks and updates.
 */
#include "monitoring/PollThread.h"

#include "MonitoringFixture.h"
#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace nelumo {
namespace {

using test::Boxes;
using test::Host;

class PollTest : public ::testing::Test, public test::MonitoringFixture {
protected:
    // Base classes are built before members, so `poll` gets references to the fixture's tables,
    // socket, settings and boxes after they exist.
    PollThread poll{tables, socket, settings, boxes};
};

// Builds the exact bytes a poll must carry: a header with `CMD_POLL` and the tag, and nothing
// after it. Comparing sends with this also checks that no payload is attached.
std::vector<uint8_t> PollRequest(uint32_t tag) {
    uint8_t bytes[kHeaderSize];
    BuildHeader(bytes, CMD_POLL, tag);
    return {bytes, bytes + kHeaderSize};
}

TEST_F(PollTest, RefreshSecondsStartsAt15AndFollowsTheMenu) {
    EXPECT_EQ(poll.RefreshSeconds(), 15);
    poll.SetRefreshSeconds(300);
    EXPECT_EQ(poll.RefreshSeconds(), 300);
}

TEST_F(PollTest, AnEmptyMonitorListSendsNothing) {
    EXPECT_EQ(poll.PollCycle(), 0);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PollTest, OneCycleSendsTheBarePollToEverySwitchAtTheAgentPort) {
    AddByHand(Host(10, 0, 0, 7));
    Load(Host(10, 0, 0, 8));
    AddByHand(Host(192, 168, 1, 254));
    // `PollCycle` returns one per send that went out, in slot order. A hand-added switch, a loaded
    // one and another hand-added one give 3.
    EXPECT_EQ(poll.PollCycle(), 3);
    ASSERT_EQ(socket.sent.size(), 3u);
    const uint32_t expected[] = {Host(10, 0, 0, 7), Host(10, 0, 0, 8), Host(192, 168, 1, 254)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(socket.sent[i].address, expected[i]);
        EXPECT_EQ(socket.sent[i].port, settings.agentPort);
        EXPECT_EQ(socket.sent[i].bytes, PollRequest(test::kTag));
    }
    // The accounting: hand-added switches count 1, the loaded one uses its grace.
    EXPECT_EQ(Entry(0).unansweredCount, 1);
    // The loaded switch's grace shows over two cycles: 0 then 1. The hand-added ones go 1 then 2.
    EXPECT_EQ(Entry(1).unansweredCount, 0);
    EXPECT_EQ(Entry(1).answered, 0);
    EXPECT_EQ(Entry(2).unansweredCount, 1);
    poll.PollCycle();
    EXPECT_EQ(Entry(0).unansweredCount, 2);
    EXPECT_EQ(Entry(1).unansweredCount, 1);
}

TEST_F(PollTest, TheCycleEndsAtTheFirstSlotWithoutAddress) {
    AddByHand(Host(10, 0, 0, 1));
    // A record without an address (as a file may hold one), and a switch behind it.
    SwitchRecord empty{};
    empty.headerTag = test::kTag;
    lists.AppendMonitor(empty);
    SwitchRecord beyond{};
    SetIpText(beyond.ipText, Host(10, 0, 0, 3));
    beyond.ipAddress = Host(10, 0, 0, 3);
    lists.AppendMonitor(beyond);
    // Slot 1 has a zero `ipAddress`, so the cycle sends once and stops there. Slot 2 is never
    // reached and keeps an `unansweredCount` of 0.
    EXPECT_EQ(poll.PollCycle(), 1);
    EXPECT_EQ(Entry(2).unansweredCount, 0);
}

TEST_F(PollTest, AFullTableIsPolledWholeAndNoFurther) {
    for (int i = 0; i < kMaxDevices; ++i)
        AddByHand(Host(10, 0, i / 250, i % 250 + 1));
    ASSERT_EQ(monitorList.RowCount(), kMaxDevices);
    EXPECT_EQ(poll.PollCycle(), kMaxDevices);
    EXPECT_EQ(socket.sent.size(), size_t(kMaxDevices));
}

TEST_F(PollTest, AFailedSendIsToldAndTheCycleGoesOn) {
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    // One failure entry for the agent port makes both sends fail. The return of 0 shows that
    // failed sends are not counted, while the notices and counts below show both switches were
    // still tried.
    socketShared.failures.push_back("send " + std::to_string(settings.agentPort));
    EXPECT_EQ(poll.PollCycle(), 0);
    EXPECT_EQ(Boxes(boxes),
              (std::vector<std::string>{"Warning|warning|Unable to poll device in Monitor List",
                                        "Warning|warning|Unable to poll device in Monitor List"}));
    // Both were tried and counted.
    EXPECT_EQ(Entry(0).unansweredCount, 1);
    EXPECT_EQ(Entry(1).unansweredCount, 1);
}

TEST_F(PollTest, TheTableLockIsFreeWhenAFailureIsTold) {
    AddByHand(Host(10, 0, 0, 7));
    socketShared.failures.push_back("send " + std::to_string(settings.agentPort));
    bool lockFree = false;
    // The callback runs while the warning is open. If `try_lock` succeeds, `PollCycle` has let go
    // of `monitorLock` before reporting, so a handler that reads the table cannot block on it.
    boxes.whileOpen = [&](const Notice&) {
        lockFree = tables.monitorLock.try_lock();
        if (lockFree)
            tables.monitorLock.unlock();
    };
    poll.PollCycle();
    EXPECT_TRUE(lockFree);
}

// A socket that the poll thread can send to while the test waits for it.
class WaitableSocket : public test::FakeSocket {
public:
    using FakeSocket::FakeSocket;
    // Sending under `mutex` lets the waiting test read `sent` under the same lock. `notify_all`
    // after each send makes the waiter re-check its predicate.
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override {
        const std::lock_guard lock(mutex);
        const bool ok = FakeSocket::SendTo(address, port, data, n);
        arrived.notify_all();
        return ok;
    }
    std::mutex mutex;
    std::condition_variable arrived;
};

TEST_F(PollTest, TheThreadPollsAtOnceAndStopEndsItsSleep) {
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    test::FakeSocket::Shared shared;
    WaitableSocket waitable(shared);
    PollThread thread(tables, waitable, settings, boxes);
    thread.SetRefreshSeconds(300); // a sleep that Stop must cut short
    thread.Start();
    EXPECT_TRUE(thread.Running());
    {
        std::unique_lock lock(waitable.mutex);
        // With a 300 s refresh, two sends can only come from a cycle that runs as soon as `Start`
        // is called, not after a sleep.
        waitable.arrived.wait(lock, [&] { return waitable.sent.size() >= 2; });
        EXPECT_EQ(waitable.sent[0].address, Host(10, 0, 0, 7));
        EXPECT_EQ(waitable.sent[1].address, Host(10, 0, 0, 8));
        EXPECT_EQ(waitable.sent[0].bytes, PollRequest(test::kTag));
    }
    // `Stop` must cut the 300 s sleep short, or the test would hang here.
    thread.Stop();
    EXPECT_FALSE(thread.Running());
    thread.Stop(); // a second stop does nothing
    // An `unansweredCount` of 1 shows exactly one cycle ran before `Stop`.
    EXPECT_EQ(Entry(0).unansweredCount, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PollTest, TheDestructorStopsARunningThread) {
    auto thread = std::make_unique<PollThread>(tables, socket, settings, boxes);
    thread->SetRefreshSeconds(300);
    thread->Start();
    // The destructor wakes the thread from its 300-second sleep and joins it.
    auto destroyed = std::async(std::launch::async, [&thread] { thread.reset(); });
    // The 20 s bound is far below the 300 s sleep. A ready status therefore shows that destruction
    // woke the thread rather than waiting out the sleep.
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

} // namespace
} // namespace nelumo
