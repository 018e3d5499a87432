#include "firmware/TransferSlice.h"

#include "firmware/TftpConstants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <vector>

namespace nelumo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A transfer socket on a fake clock: `waiting` is there when the window wakes up, `arriving`
// comes in during the waits, each after `delay`.
struct FakeReceiver : TransferReceiver {
    std::deque<int> waiting;
    std::deque<int> arriving;
    steady_clock::duration delay{};
    steady_clock::time_point now{};
    int waits = 0;

    bool Receive(ReceivedDatagram& datagram) override { return Take(waiting, datagram); }
    bool ReceiveWithin(ReceivedDatagram& datagram) override {
        ++waits;
        if (arriving.empty()) {
            now += milliseconds(kLockStepWaitMs);
            return false;
        }
        now += delay;
        return Take(arriving, datagram);
    }
    bool Take(std::deque<int>& queue, ReceivedDatagram& datagram) {
        if (queue.empty())
            return false;
        datagram.length = queue.front();
        queue.pop_front();
        return true;
    }
};

struct Slice {
    FakeReceiver receiver;
    bool awaitingAck = true;
    std::vector<size_t> delivered; // lengths as the engine got them

    void Run() {
        ReadTransferSlice(
            receiver,
            [this](const uint8_t*, size_t n, uint32_t) {
                delivered.push_back(n);
                return awaitingAck;
            },
            [this] { return receiver.now; });
    }
};

TEST(TransferSlice, NothingWaitingDeliversNothing) {
    Slice slice;
    slice.Run();
    EXPECT_TRUE(slice.delivered.empty());
    EXPECT_EQ(slice.receiver.waits, 0);
}

TEST(TransferSlice, WithoutABlockOutOneDatagramGoesPerWakeUp) {
    Slice slice;
    slice.awaitingAck = false; // the write request or the pause after the last block
    slice.receiver.waiting = {4, 4, 4};
    slice.receiver.arriving = {4};
    slice.Run();
    EXPECT_EQ(slice.delivered, (std::vector<size_t>{4}));
    EXPECT_EQ(slice.receiver.waits, 0);
    EXPECT_EQ(slice.receiver.waiting.size(), 2u);
}

TEST(TransferSlice, AcknowledgementsFollowingWithinTheWaitAreTakenAtOnce) {
    Slice slice;
    slice.receiver.waiting = {4};
    slice.receiver.arriving = {4, 600, 4};
    slice.receiver.delay = std::chrono::microseconds(30);
    slice.Run();
    // A datagram longer than the engine reads arrives cut; the empty wait ends the slice.
    EXPECT_EQ(slice.delivered, (std::vector<size_t>{4, 4, kTransferReceiveSize, 4}));
    EXPECT_EQ(slice.receiver.waits, 4);
}

TEST(TransferSlice, AFloodEndsTheSliceOnTime) {
    // Junk from another host, back to back or paced just inside the wait.
    for (const microseconds delay : {microseconds(1), microseconds(999)}) {
        Slice slice;
        slice.receiver.waiting = {4};
        slice.receiver.arriving.assign(100000, 4);
        slice.receiver.delay = delay;
        slice.Run();
        const auto spent = slice.receiver.now - steady_clock::time_point{};
        EXPECT_GE(spent, kLockStepSlice) << delay.count();
        EXPECT_LE(spent, kLockStepSlice + milliseconds(kLockStepWaitMs)) << delay.count();
        EXPECT_FALSE(slice.receiver.arriving.empty());
    }
}

} // namespace
} // namespace nelumo
