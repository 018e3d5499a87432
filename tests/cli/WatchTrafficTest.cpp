#include "cli/tool/WatchTraffic.h"

#include "support/FakeSocket.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace nelumo::cli {
namespace {

using Clock = Traffic::Clock;

double Dropped(const exporter::WatchMetrics& metrics, const std::string& reason) {
    for (const auto& family : metrics.Collect())
        if (family.name == "nelumo_datagrams_dropped_total")
            for (const auto& series : family.metric)
                if (series.label.at(0).value == reason)
                    return series.counter.value;
    return -1;
}

ReceivedDatagram FromSender(uint32_t sender, uint32_t socketDrops = 0) {
    ReceivedDatagram datagram{};
    datagram.length = 3; // too short for a header: counted, dropped as malformed
    datagram.sender = sender;
    datagram.socketDrops = socketDrops;
    return datagram;
}

// The kernel's drop count comes with each datagram as a running total of the socket; what
// is new since the last one is counted, also past the count's wrap at 2^32.
TEST(CountingSocket, CountsWhatTheKernelDroppedOnce) {
    exporter::WatchMetrics metrics("2.05", {kDropReceiveBuffer});
    Traffic traffic{metrics, 0, {}, {}, {}, Clock::now};
    test::FakeSocket::Shared shared;
    auto fake = std::make_unique<test::FakeSocket>(shared);
    std::deque<ReceivedDatagram>& waiting = fake->incoming;
    CountingSocket socket(std::move(fake), traffic);
    ReceivedDatagram datagram;
    for (const uint32_t told : {0u, 0u, 5u, 5u, 9u})
        waiting.push_back(FromSender(1, told));
    while (socket.Receive(datagram)) {
    }
    EXPECT_EQ(Dropped(metrics, kDropReceiveBuffer), 9);
    waiting.push_back(FromSender(1, 0xFFFFFFFEu));
    waiting.push_back(FromSender(1, 3u));
    while (socket.Receive(datagram)) {
    }
    EXPECT_EQ(Dropped(metrics, kDropReceiveBuffer), 9.0 + double(0xFFFFFFFEu - 9) + 5);
}

// Only listed switches have a reply time: a million senders that are not listed leave it as
// it was, and a switch that stays listed keeps its time when the list changes.
TEST(ReplyTimes, KeepOnlyTheListedSwitches) {
    ReplyTimes replies;
    replies.Keep({0xC633640B, 0xC633640C});
    const Clock::time_point at = Clock::time_point() + std::chrono::seconds(7);
    replies.Note(0xC633640B, at);
    for (uint32_t sender = 0x0A000000; sender < 0x0A000000 + 1000000; ++sender)
        replies.Note(sender, at);
    EXPECT_EQ(replies.Size(), 2u);
    EXPECT_EQ(replies.Last(0xC633640B), at);
    EXPECT_EQ(replies.Last(0xC633640C), std::nullopt);
    EXPECT_EQ(replies.Last(0x0A000001), std::nullopt);

    replies.Keep({0xC633640B, 0xC633640D, 0xC633640B});
    EXPECT_EQ(replies.Size(), 2u);
    EXPECT_EQ(replies.Last(0xC633640B), at);
    EXPECT_EQ(replies.Last(0xC633640C), std::nullopt);
}

} // namespace
} // namespace nelumo::cli
