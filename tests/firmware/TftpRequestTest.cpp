/*
 * Drives the TFTP engine through the fixture's fake socket, timers and window to pin down the
 * write request: its resend schedule, the give-up after the last resend, how socket and send
 * failures are shown, and what a second start resets. Each test starts a transfer, moves the fake
 * clock with At, and checks the recorded sends, states and boxes, with Ack feeding in the switch's
 * acknowledgements.
 */
#include "TftpFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace nelumo {
namespace {

using test::FakeTransferSocket;
using test::kSwitch;
using test::TftpFixture;
using test::TftpRig;

// Keeps only each send's moment in milliseconds, in send order, so a whole resend schedule
// compares as one vector.
std::vector<int64_t> Times(const std::vector<FakeTransferSocket::Sent>& sent) {
    std::vector<int64_t> times;
    for (const FakeTransferSocket::Sent& s : sent)
        times.push_back(s.timeMs);
    return times;
}

TEST_F(TftpFixture, TheWriteRequestIsResentFiveTimesThenTheDeviceIsNotFound) {
    ASSERT_EQ(engine.StartTransfer(), 0);
    EXPECT_EQ(socket.openedPorts, std::vector<uint16_t>{64517});
    EXPECT_TRUE(timers.Running(kRequestTimerId));

    // The give-up comes with the sixth send at 9 s: the first resend waits 3 s and later ones come
    // 1.5 s apart, so 3000 + 4 × 1500 = 9000.
    At(8.999);
    EXPECT_TRUE(window.states.empty());
    At(9.0);
    EXPECT_EQ(window.states, std::vector<std::string>{"Device not found"});
    At(20.0);

    EXPECT_EQ(Times(socket.sent), (std::vector<int64_t>{0, 3000, 4500, 6000, 7500, 9000}));
    for (const FakeTransferSocket::Sent& sent : socket.sent) {
        EXPECT_EQ(sent.address, kSwitch);
        EXPECT_EQ(sent.port, 69);
        EXPECT_EQ(sent.bytes, test::WriteRequestPacket());
    }
    // After the give-up nothing is sent up to 20 s, the socket is closed once and the retry count
    // is back to 0.
    ExpectAllStopped();
    EXPECT_EQ(socket.closes, 1);
    EXPECT_EQ(transfer.requestRetries, 0u);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.logged.empty());
    EXPECT_TRUE(window.endResults.empty()); // the window stays open
}

// The request timer's first tick is passed only once per run of the program: a second
// attempt resends on every tick, until block 0 is acknowledged again.
TEST_F(TftpFixture, ASecondAttemptResendsFromTheFirstTick) {
    ASSERT_EQ(engine.StartTransfer(), 0);
    At(20.0);
    socket.sent.clear();

    // This start resends every 1.5 s from 20000, so its sixth send comes at 27500, well before 40
    // s.
    ASSERT_EQ(engine.StartTransfer(), 0);
    At(40.0);
    EXPECT_EQ(Times(socket.sent), (std::vector<int64_t>{20000, 21500, 23000, 24500, 26000, 27500}));
    EXPECT_EQ(window.states, (std::vector<std::string>{"Device not found", "Device not found"}));

    // An acknowledgement of block 0 makes the next first tick pass again.
    SetFile(test::FirmwareBytes(100));
    ASSERT_EQ(engine.StartTransfer(), 0);
    Ack(0);
    EXPECT_EQ(transfer.requestTickArmed, 0);
    // Cancelling after the acknowledgement and starting again brings back the 3 s first wait:
    // 40000, then 43000.
    engine.Cancel();
    socket.sent.clear();
    ASSERT_EQ(engine.StartTransfer(), 0);
    At(50.0);
    EXPECT_EQ(Times(socket.sent), (std::vector<int64_t>{40000, 43000, 44500, 46000, 47500, 49000}));
}

TEST(TftpStart, SocketFailuresShowTheirBoxAndStartNothing) {
    struct Case {
        TransferSocket::OpenResult result;
        const char* text;
    } cases[] = {
        {TransferSocket::OpenResult::SocketFailed, "Create tftp socket error."},
        {TransferSocket::OpenResult::BindFailed, "Bind tftps socket error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TftpRig rig;
        rig.socket.openResult = c.result;
        EXPECT_EQ(rig.engine.StartTransfer(), -1);
        ASSERT_EQ(rig.window.boxes.size(), 1u);
        EXPECT_EQ(rig.window.boxes[0].text, c.text);
        EXPECT_EQ(rig.window.boxes[0].caption, "Error");
        EXPECT_EQ(rig.window.boxes[0].icon, MessageIcon::Error);
        // Running on to 20 s shows no timer was left behind; there is no close because the socket
        // never opened.
        rig.At(20.0);
        EXPECT_TRUE(rig.socket.sent.empty());
        EXPECT_EQ(rig.socket.closes, 0);
        rig.ExpectAllStopped();
    }
}

TEST_F(TftpFixture, AWriteRequestThatCannotBeSentIsResentByTheTimer) {
    socket.failSends = true;
    EXPECT_EQ(engine.StartTransfer(), -1);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Write request send error");
    EXPECT_EQ(window.boxes[0].caption, "Error");
    EXPECT_EQ(window.boxes[0].icon, MessageIcon::Error);
    // The failed send still leaves the request timer running and the socket open, so the resend at
    // 3 s can reach the switch.
    EXPECT_TRUE(timers.Running(kRequestTimerId));
    EXPECT_TRUE(socket.open);

    socket.failSends = false;
    At(3.0);
    EXPECT_EQ(Times(socket.sent), std::vector<int64_t>{3000});
    Ack(0);
    EXPECT_FALSE(timers.Running(kRequestTimerId));
}

// A write request that cannot be sent is told each time and resent by the timer; the
// request is given up on time all the same.
TEST_F(TftpFixture, WriteRequestsThatCannotBeSentAreToldAndGivenUpOnTime) {
    socket.failSends = true;
    EXPECT_EQ(engine.StartTransfer(), -1);
    // Failing sends keep the same schedule: six tries, each with its own box, and one give-up by
    // 12 s.
    At(12.0);
    EXPECT_EQ(window.boxes.size(), 6u);
    for (const auto& box : window.boxes)
        EXPECT_EQ(box.text, "Write request send error");
    EXPECT_EQ(socket.failedSends, 6);
    EXPECT_EQ(window.states, std::vector<std::string>{"Device not found"});
    ExpectAllStopped();
    EXPECT_EQ(transfer.requestRetries, 0u);
}

TEST_F(TftpFixture, ASecondStartEndsTheRunningTransferAndBeginsAgain) {
    SetFile(test::FirmwareBytes(2000));
    StartAndAcceptRequest();
    Ack(1);
    context.SetFirmwarePath("/home/operator/firmware/other.hex");
    At(1.0);
    socket.sent.clear();

    // Starting while a transfer runs closes the old socket, reopens the same port, stops the data
    // timer and zeroes the block and byte counts before one new write request goes out.
    ASSERT_EQ(engine.StartTransfer(), 0);
    EXPECT_EQ(socket.closes, 1);
    EXPECT_EQ(socket.openedPorts, (std::vector<uint16_t>{64517, 64517}));
    EXPECT_FALSE(timers.Running(kDataTimerId));
    EXPECT_EQ(transfer.nextBlock, 0);
    EXPECT_EQ(context.BytesSent(), 0u);
    ASSERT_EQ(socket.sent.size(), 1u);
    // The request is a 2-byte opcode, the path as set now (33 characters, so the changed path is
    // read at start), a zero byte, a 5-character mode and a zero byte.
    EXPECT_EQ(socket.sent[0].bytes[2], '/');
    EXPECT_EQ(socket.sent[0].bytes.size(), 2 + 33 + 1 + 5 + 1u);
}

} // namespace
} // namespace nelumo
