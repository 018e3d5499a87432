#include "TftpFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::Bytes;
using test::kOtherHost;
using test::TftpFixture;
using test::TftpRig;

TEST_F(TftpFixture, PacketsFromAnotherHostMoveNothing) {
    SetFile(test::FirmwareBytes(2000));
    ASSERT_EQ(engine.StartTransfer(), 0);
    socket.sent.clear();

    Ack(0, kOtherHost);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(timers.Running(kRequestTimerId));

    Ack(0);
    Ack(1, kOtherHost);
    Receive(Bytes().u16(5).u16(1).raw({'n', 'o', 0}).data, kOtherHost);
    EXPECT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(transfer.nextBlock, 1);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.logged.empty());
}

TEST_F(TftpFixture, ShortPacketsAndOtherOpcodesAreIgnored) {
    SetFile(test::FirmwareBytes(2000));
    StartAndAcceptRequest();
    socket.sent.clear();
    const std::vector<std::vector<uint8_t>> ignored = {
        {},
        {0},
        {0, 4},
        {0, 4, 0}, // shorter than a header
        {0, 1, 0, 1},
        {0, 2, 0, 1},       // requests
        {0, 3, 0, 1, 0xAA}, // DATA
        {0, 6, 0, 1},
        {0x04, 0, 0, 1} // unknown opcodes
    };
    for (const std::vector<uint8_t>& packet : ignored)
        Receive(packet);
    engine.OnTransferReadable(nullptr, 4, test::kSwitch);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(transfer.nextBlock, 1);
}

TEST_F(TftpFixture, RepeatedAndOlderAcknowledgementsSendNothing) {
    SetFile(test::FirmwareBytes(2000));
    StartAndAcceptRequest();
    Ack(1);
    Ack(2);
    socket.sent.clear();
    const std::vector<std::string> states = window.states;

    Ack(0); // answers a resent write request
    Ack(1);
    Ack(2);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(window.states, states);
    EXPECT_EQ(transfer.nextBlock, 3);
    EXPECT_FALSE(timers.Running(kRequestTimerId));

    Ack(3);
    EXPECT_EQ(TimesOfBlock(4).size(), 1u);
}

// A datagram longer than the receive buffer is read as the owner cuts it: its first 512 bytes.
TEST_F(TftpFixture, AnOverlongAcknowledgementStillCounts) {
    SetFile(test::FirmwareBytes(2000));
    ASSERT_EQ(engine.StartTransfer(), 0);
    std::vector<uint8_t> packet = Bytes().u16(4).u16(0).data;
    packet.resize(1400, 0xEE);
    Receive(packet);
    EXPECT_EQ(TimesOfBlock(1).size(), 1u);
}

TEST_F(TftpFixture, TheLastAcknowledgementPausesFiveSecondsThenFinishes) {
    SetFile(test::FirmwareBytes(100));
    StartAndAcceptRequest();
    At(0.5);
    Ack(1);
    EXPECT_TRUE(engine.Finishing());
    EXPECT_EQ(context.BytesSent(), 0u);
    EXPECT_EQ(window.State(), "Complete...100/100 bytes");
    socket.sent.clear();

    // The pause hears nothing: no timer resends, no packet is answered, no box opens.
    At(3.0);
    Ack(1);
    Ack(0);
    Receive(Bytes().u16(5).u16(0).raw({'x', 0}).data);
    At(5.499);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.logged.empty());
    EXPECT_EQ(window.resultChecks, 0);
    EXPECT_TRUE(window.endResults.empty());
    EXPECT_TRUE(socket.open);

    At(5.5);
    EXPECT_EQ(window.resultChecks, 1);
    EXPECT_EQ(window.endResults, std::vector<int>{0});
    EXPECT_EQ(socket.closes, 1);
    EXPECT_FALSE(engine.Finishing());
    EXPECT_EQ(transfer.nextBlock, 0);
    EXPECT_EQ(transfer.lastBlock, 65535);
    ExpectAllStopped();
    EXPECT_EQ(window.State(), "Complete...100/100 bytes");
}

TEST_F(TftpFixture, CancelStopsEverything) {
    SetFile(test::FirmwareBytes(2000));
    StartAndAcceptRequest();
    Ack(1);
    EXPECT_EQ(context.BytesSent(), 1024u);
    socket.sent.clear();

    engine.Cancel();
    EXPECT_EQ(context.BytesSent(), 0u);
    ExpectAllStopped();
    At(60.0);
    Ack(2);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(window.states.size(), 1u);    // "Upgrading..." of block 2, nothing after
    EXPECT_TRUE(window.endResults.empty()); // the owner ends the window
    EXPECT_TRUE(window.logged.empty());
}

// The switch has the whole image once it acknowledged the last block: closing the window in
// the pause starts the result check at once, as the end of the pause would have.
TEST_F(TftpFixture, CancelDuringThePauseStillChecksTheResult) {
    SetFile(test::FirmwareBytes(100));
    StartAndAcceptRequest();
    Ack(1);
    At(2.0);
    // True: the switch has the whole image, and the owner starts the result check.
    EXPECT_TRUE(engine.Cancel());
    EXPECT_FALSE(engine.Finishing());
    At(10.0);
    EXPECT_EQ(window.resultChecks, 0);
    EXPECT_TRUE(window.endResults.empty()); // the owner ends the window
    ExpectAllStopped();
    // Anywhere else a Cancel is no end of an image.
    EXPECT_FALSE(engine.Cancel());
}

// The switch takes the four blocks of a 2000-byte file: it has the whole image.
void AckAllBlocks(TftpRig& rig) {
    for (uint16_t block = 1; block <= 4; ++block)
        rig.Ack(block);
}

// The interrupted command line tells the switch: one ERROR packet from the transfer socket
// to port 69, then everything stops as with Cancel. Not in the pause after the last block
// (the switch has the image), nor after the switch's own ERROR, nor once given up.
TEST(TftpCancel, TellingTheSwitchSendsOneErrorPacketWhileBlocksAreDue) {
    const std::string text = "Upgrade cancelled";
    Bytes error;
    error.u16(5).u16(0);
    for (const char c : text)
        error.u8(uint8_t(c));
    error.u8(0);
    const struct {
        const char* when;
        bool accepted; // the switch acknowledged the write request
        std::function<void(TftpRig&)> before;
        bool told;
        bool complete;
    } cases[] = {
        {"the write request unanswered", false, [](TftpRig&) {}, true, false},
        {"blocks due", true, [](TftpRig& rig) { rig.Ack(1); }, true, false},
        {"the pause after the last block", true, AckAllBlocks, false, true},
        {"the switch's ERROR", true, [](TftpRig& rig) { rig.Error(3, "Disk full"); }, false, false},
        {"given up", true, [](TftpRig& rig) { rig.At(40.0); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(2000));
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        if (c.accepted)
            rig.Ack(0);
        c.before(rig);
        const size_t sent = rig.socket.sent.size() + (c.told ? 1 : 0);
        EXPECT_EQ(rig.engine.CancelAndTellSwitch(), c.complete);
        ASSERT_EQ(rig.socket.sent.size(), sent);
        if (c.told) {
            EXPECT_EQ(rig.socket.sent.back().bytes, error.data);
            EXPECT_EQ(rig.socket.sent.back().address, test::kSwitch);
            EXPECT_EQ(rig.socket.sent.back().port, 69);
        }
        rig.ExpectAllStopped();
        rig.At(60.0);
        EXPECT_EQ(rig.socket.sent.size(), sent);
    }
}

// The owner decides by how a transfer ended, never by its texts.
TEST(TftpEnd, EachEndIsTyped) {
    const struct {
        const char* name;
        std::function<void(TftpRig&)> end;
        TransferEnd expected;
    } ends[] = {
        {"finished",
         [](TftpRig& rig) {
             AckAllBlocks(rig);
             rig.At(10.0);
         },
         TransferEnd::Finished},
        {"refused", [](TftpRig& rig) { rig.Error(2, "Disk full"); }, TransferEnd::Refused},
        {"given up", [](TftpRig& rig) { rig.At(40.0); }, TransferEnd::NoAnswer},
        {"changed",
         [](TftpRig& rig) {
             rig.reader.changed.insert(test::kFirmwarePath);
             rig.Ack(1);
         },
         TransferEnd::FileChanged},
        {"unreadable until given up",
         [](TftpRig& rig) {
             rig.reader.files.clear();
             rig.Ack(1);
             rig.At(40.0);
         },
         TransferEnd::FileUnreadable},
        {"cancelled", [](TftpRig& rig) { rig.engine.Cancel(); }, TransferEnd::Cancelled},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(2000));
        rig.StartAndAcceptRequest();
        EXPECT_EQ(rig.engine.LastEnd(), TransferEnd::None);
        e.end(rig);
        EXPECT_EQ(rig.engine.LastEnd(), e.expected);
        // The owner's cancel after the end leaves it; a new start clears it.
        rig.engine.Cancel();
        EXPECT_EQ(rig.engine.LastEnd(), e.expected);
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        EXPECT_EQ(rig.engine.LastEnd(), TransferEnd::None);
    }
}

// The transfer's thread runs while something of the transfer does: its socket, the pause
// before finishing, or a switch's ERROR the operator has not read yet.
TEST(TftpRunning, FromTheWriteRequestToTheEndOfTheRun) {
    {
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(1000));
        EXPECT_FALSE(rig.engine.Running());
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        EXPECT_TRUE(rig.engine.Running());
        rig.Ack(0);
        rig.Ack(1);
        rig.Ack(2);
        EXPECT_TRUE(rig.engine.Running()); // the pause before finishing
        rig.At(5.0);
        EXPECT_FALSE(rig.engine.Running());
    }
    const struct {
        const char* name;
        std::function<void(TftpRig&)> end;
        bool running;
    } ends[] = {
        {"an ERROR, not read yet", [](TftpRig& rig) { rig.Error(2, "Disk full"); }, true},
        {"given up", [](TftpRig& rig) { rig.At(34); }, false},
        {"cancelled", [](TftpRig& rig) { rig.engine.Cancel(); }, false},
    };
    for (const auto& e : ends) {
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(2000));
        rig.StartAndAcceptRequest();
        e.end(rig);
        EXPECT_EQ(rig.engine.Running(), e.running) << e.name;
    }
}

TEST(TftpPause, AnEngineGoneBeforeThePauseEndsIsNotCalled) {
    TftpRig rig;
    auto engine = std::make_unique<TftpEngine>(rig.context, rig.transfer, rig.socket, rig.timers,
                                               rig.reader, rig.window);
    rig.timers.onTick = [&engine](int id) { engine->OnTimer(id); };
    rig.SetFile(test::FirmwareBytes(100));
    ASSERT_EQ(engine->StartTransfer(), 0);
    const std::vector<uint8_t> ack0 = Bytes().u16(4).u16(0).data;
    const std::vector<uint8_t> ack1 = Bytes().u16(4).u16(1).data;
    engine->OnTransferReadable(ack0.data(), ack0.size(), test::kSwitch);
    engine->OnTransferReadable(ack1.data(), ack1.size(), test::kSwitch);
    engine.reset(); // the window went away without a cancel
    rig.timers.onTick = nullptr;
    rig.At(10.0);
    EXPECT_EQ(rig.window.resultChecks, 0);
}

} // namespace
} // namespace nelumo
