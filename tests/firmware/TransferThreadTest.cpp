// The transfer on its own thread: its timers, and the thread that waits for datagrams and
// timers, hands them to the engine and ends with the transfer.
#include "TftpFixture.h"

#include "firmware/ThreadTimers.h"
#include "firmware/TransferThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace nelumo {
namespace {

using namespace std::chrono_literals;
using Clock = ThreadTimers::Clock;

TEST(ThreadTimers, PeriodicTimersKeepTheirRhythmAndStepsComeInOrder) {
    Clock::time_point now{};
    ThreadTimers timers([&now] { return now; });
    std::vector<std::string> fired;
    const auto fire = [&] {
        timers.FireDue([&](int id) { fired.push_back("tick " + std::to_string(id)); });
    };

    EXPECT_EQ(timers.MillisecondsToNext(), -1);
    timers.Start(1, 1500);
    timers.SingleShot(400, [&] { fired.push_back("step a"); });
    timers.SingleShot(400, [&] { fired.push_back("step b"); });
    EXPECT_EQ(timers.MillisecondsToNext(), 400);
    now += 399ms + 500us; // rounded up: the wait never ends early
    EXPECT_EQ(timers.MillisecondsToNext(), 1);
    now += 500us;
    fire();
    EXPECT_EQ(fired, (std::vector<std::string>{"step a", "step b"}));

    // A late tick fires once and keeps the rhythm; ticks wholly missed are not made up.
    now = Clock::time_point{} + 4600ms;
    fire();
    EXPECT_EQ(fired.back(), "tick 1");
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(timers.MillisecondsToNext(), 1400); // the next at 6000 ms
    // Starting a running timer again restarts its period.
    timers.Start(1, 1500);
    EXPECT_EQ(timers.MillisecondsToNext(), 1500);
    timers.StopAll();
    EXPECT_EQ(timers.MillisecondsToNext(), -1);
}

// A switch that acknowledges at once whatever it is sent: the write request with ACK 0, each
// DATA block with its number. Its datagrams wake the transfer's thread through an eventfd.
class AnsweringSocket : public TransferSocket {
public:
    AnsweringSocket() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~AnsweringSocket() override { ::close(fd_); }

    OpenResult Open(uint16_t) override {
        open_ = true;
        return OpenResult::Ok;
    }
    bool SendTo(uint32_t, uint16_t, const uint8_t* bytes, size_t n) override {
        const std::lock_guard lock(lock_);
        ++sends;
        if (n >= 4 && bytes[1] == 3)
            lastData = uint16_t(bytes[2] << 8 | bytes[3]);
        if (silent)
            return true;
        ReceivedDatagram ack{};
        ack.bytes[1] = 4;
        if (n >= 4 && bytes[1] == 3) {
            ack.bytes[2] = bytes[2];
            ack.bytes[3] = bytes[3];
        }
        ack.length = 4;
        ack.sender = test::kSwitch;
        incoming_.push_back(ack);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
        return true;
    }
    bool Receive(ReceivedDatagram& datagram) override {
        const std::lock_guard lock(lock_);
        if (incoming_.empty()) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
            return false;
        }
        datagram = incoming_.front();
        incoming_.pop_front();
        return true;
    }
    int Handle() const override {
        ++handleReads;
        return open_ ? fd_ : -1;
    }
    void Close() override { open_ = false; }

    std::atomic<bool> silent{false};
    std::atomic<int> sends{0};
    std::atomic<uint16_t> lastData{0};
    // The transfer's thread asks for the handle each time it goes to wait in poll.
    mutable std::atomic<int> handleReads{0};

private:
    int fd_;
    std::atomic<bool> open_{false};
    std::mutex lock_;
    std::deque<ReceivedDatagram> incoming_;
};

struct ThreadRig {
    UpgradeContext context;
    TftpTransfer transfer;
    AnsweringSocket socket;
    ThreadTimers timers;
    test::FakeFirmwareReader reader;
    int64_t clock = 0;
    test::FakeTransferEvents events{clock};
    TftpEngine engine{context, transfer, socket, timers, reader, events};
    std::atomic<int> ended{0};
    TransferThread thread{engine, socket, timers, [this] { ++ended; }};

    ThreadRig() {
        context.SetTargetAddress(test::kSwitch);
        context.SetFirmwarePath(test::kFirmwarePath);
    }
    // Waits, in real time, for a condition the transfer's thread brings about.
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(5ms);
        return done();
    }
};

TEST(TransferThread, RunsTheTransferInLockStepUntilTheLastBlockIsAcknowledged) {
    ThreadRig rig;
    const std::vector<uint8_t> file = test::FirmwareBytes(3000);
    rig.reader.files[test::kFirmwarePath] = file;
    ASSERT_EQ(rig.engine.StartTransfer(), 0);
    rig.thread.Run();
    EXPECT_TRUE(rig.thread.Running());
    // Block 6 holds the last 440 bytes; its acknowledgement starts the pause before the end.
    ASSERT_TRUE(ThreadRig::WaitFor([&] { return rig.socket.lastData == 6; }));
    ASSERT_TRUE(ThreadRig::WaitFor([&] { return rig.socket.sends == 7; }));
    rig.thread.Stop();
    EXPECT_FALSE(rig.thread.Running());
    EXPECT_EQ(rig.ended, 0); // stopped, not ended by itself
    // The window's again: the switch has the whole image.
    EXPECT_TRUE(rig.engine.Finishing());
    EXPECT_EQ(rig.events.states.back(), "Complete...3000/3000 bytes");
    EXPECT_TRUE(rig.engine.Cancel());
}

TEST(TransferThread, StopWakesAThreadThatWaitsForTheSwitch) {
    ThreadRig rig;
    rig.reader.files[test::kFirmwarePath] = test::FirmwareBytes(3000);
    rig.socket.silent = true;
    ASSERT_EQ(rig.engine.StartTransfer(), 0);
    rig.thread.Run();
    // The thread goes to wait for the request timer or a datagram.
    ASSERT_TRUE(ThreadRig::WaitFor([&] { return rig.socket.handleReads > 0; }));
    const auto before = std::chrono::steady_clock::now();
    rig.thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(rig.socket.sends, 1); // the write request alone
    EXPECT_FALSE(rig.engine.Cancel());
}

TEST(TransferThread, ATransferThatEndsByItselfSaysSo) {
    ThreadRig rig;
    rig.reader.changed.insert(test::kFirmwarePath); // the file changed before block 1
    ASSERT_EQ(rig.engine.StartTransfer(), 0);
    rig.thread.Run();
    ASSERT_TRUE(ThreadRig::WaitFor([&] { return rig.ended == 1; }));
    rig.thread.Stop();
    EXPECT_FALSE(rig.engine.Running());
    EXPECT_EQ(rig.events.logged.size(), 1u);
}

} // namespace
} // namespace nelumo
