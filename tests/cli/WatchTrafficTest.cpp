#include "cli/tool/WatchTraffic.h"

#include "protocol/Commands.h"
#include "support/Datagrams.h"
#include "support/FakeSocket.h"
#include "support/HeaderTag.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A datagram is a reply when its header carries the settings' tag and this program's minor
// version, as the window's receive path decides; anything else is dropped as malformed and
// notes no reply time.
TEST(CountingSocket, OnlyTheSettingsTagAndMinorVersionMakeAReply) {
    constexpr uint32_t kSwitch = 0xC633640B;
    const std::initializer_list<uint8_t> mac = {0x02, 0x00, 0x5e, 0x00, 0x00, 0x0b};
    std::vector<uint8_t> cut = test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag, mac).data;
    cut.pop_back();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool reply;
    } kCases[] = {
        {"a reply", test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag, mac).data, true},
        {"another protocol version",
         test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag, mac, 0, 0, 1, 1).data, true},
        {"another tag", test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag + 1, mac).data, false},
        {"minor version 0", test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag, mac, 0, 0, 2, 0).data,
         false},
        {"minor version 2", test::ReplyHeader(CMD_DISCOVER_REPLY, test::kTag, mac, 0, 0, 2, 2).data,
         false},
        {"a header cut short", cut, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        exporter::WatchMetrics metrics("2.05", {kDropMalformed});
        Traffic traffic{metrics, test::kTag, {}, {}, {}, Clock::now};
        traffic.replies.Keep({kSwitch});
        test::FakeSocket::Shared shared;
        auto fake = std::make_unique<test::FakeSocket>(shared);
        ReceivedDatagram datagram{};
        std::copy(c.bytes.begin(), c.bytes.end(), datagram.bytes);
        datagram.length = int(c.bytes.size());
        datagram.sender = kSwitch;
        fake->incoming.push_back(datagram);
        CountingSocket socket(std::move(fake), traffic);
        ASSERT_TRUE(socket.Receive(datagram));
        EXPECT_EQ(Dropped(metrics, kDropMalformed), c.reply ? 0 : 1);
        EXPECT_EQ(traffic.replies.Last(kSwitch).has_value(), c.reply);
    }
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
