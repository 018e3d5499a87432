#include "TftpFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::FakeTransferSocket;
using test::kSwitch;
using test::TftpFixture;
using test::TftpRig;

using Texts = std::vector<std::string>;

// Files go out block by block, each after the previous one was acknowledged; the Upgrade
// State box keeps "Wait...." (the window's) after the first full block.
TEST(TftpData, FilesBlockByBlock) {
    struct Step {
        uint16_t block;    // sent after the acknowledgement of block - 1
        size_t dataLength; // bytes of the file in it
        Texts statesAfter; // every text the box was given so far
    };
    struct Case {
        size_t fileSize;
        std::vector<Step> steps;
    } cases[] = {
        {1024,
         {{1, 512, {}},
          {2, 512, {"Upgrading...1024/1024 bytes"}},
          {3, 0, {"Upgrading...1024/1024 bytes", "Complete...1024/1024 bytes"}}}},
        {100, {{1, 100, {"Complete...100/100 bytes"}}}},
        {0, {{1, 0, {"Complete...0/0 bytes"}}}},
        {1500,
         {{1, 512, {}},
          {2, 512, {"Upgrading...1024/1500 bytes"}},
          {3, 476, {"Upgrading...1024/1500 bytes", "Complete...1500/1500 bytes"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        TftpRig rig;
        const std::vector<uint8_t> file = test::FirmwareBytes(c.fileSize);
        rig.SetFile(file);
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        rig.socket.sent.clear();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.block);
            rig.Ack(uint16_t(step.block - 1));
            ASSERT_EQ(rig.socket.sent.size(), 1u);
            const FakeTransferSocket::Sent& sent = rig.socket.sent[0];
            EXPECT_EQ(sent.address, kSwitch);
            EXPECT_EQ(sent.port, 69);
            EXPECT_EQ(sent.bytes.size(), 4 + step.dataLength);
            EXPECT_EQ(sent.bytes, test::DataPacket(step.block, file));
            EXPECT_EQ(rig.window.states, step.statesAfter);
            EXPECT_EQ(rig.transfer.nextBlock, step.block);
            rig.socket.sent.clear();
        }
        const uint16_t last = c.steps.back().block;
        EXPECT_EQ(rig.transfer.lastBlock, last);
        EXPECT_EQ(rig.context.BytesSent(), c.fileSize);
        EXPECT_EQ(rig.transfer.fileSize, c.fileSize);
        EXPECT_TRUE(rig.window.boxes.empty());

        rig.Ack(last);
        EXPECT_TRUE(rig.socket.sent.empty());
        EXPECT_EQ(rig.context.BytesSent(), 0u);
        rig.At(5.0);
        EXPECT_EQ(rig.window.resultChecks, 1);
        EXPECT_EQ(rig.window.endResults, std::vector<int>{0});
        rig.ExpectAllStopped();
    }
}

// An unanswered block is resent on the second data-timer tick after it went out, ten times;
// the next tick that is not a re-arming one gives the transfer up.
TEST(TftpData, ResendsAndTheGiveUp) {
    struct Case {
        const char* name;
        size_t fileSize;
        double previousAckAt; // when block n - 1 was acknowledged; block 1 goes out at 0
        uint16_t block;
        std::vector<int64_t> sentAt;
        int64_t giveUpAt;
        const char* failure;
    } cases[] = {
        {"block 1, sent as the data timer starts",
         1024,
         0.0,
         1,
         {0, 3000, 6000, 9000, 12000, 15000, 18000, 21000, 24000, 27000, 30000},
         33000,
         "Firmware upgrade failed, translate 512/1024 bytes"},
        {"block 2, sent between two ticks",
         2000,
         2.2,
         2,
         {2200, 4500, 7500, 10500, 13500, 16500, 19500, 22500, 25500, 28500, 31500},
         34500,
         "Firmware upgrade failed, translate 1024/2000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(c.fileSize));
        rig.StartAndAcceptRequest();
        if (c.block == 2) {
            rig.At(c.previousAckAt);
            rig.Ack(1);
        }

        rig.At(double(c.giveUpAt - 1) / 1000);
        EXPECT_TRUE(rig.window.logged.empty());
        EXPECT_TRUE(rig.timers.Running(kDataTimerId));
        rig.At(double(c.giveUpAt) / 1000);
        EXPECT_EQ(rig.TimesOfBlock(c.block), c.sentAt);
        const double delay = double(c.giveUpAt - c.sentAt[0]) / 1000;
        EXPECT_GE(delay, 31.5);
        EXPECT_LE(delay, 33.0);
        ASSERT_FALSE(rig.window.states.empty());
        EXPECT_EQ(rig.window.State(), c.failure);
        EXPECT_EQ(rig.window.logged, Texts{c.failure});
        rig.ExpectAllStopped();
        EXPECT_EQ(rig.context.BytesSent(), 0u);
        EXPECT_EQ(rig.transfer.nextBlock, 0);
        EXPECT_EQ(rig.transfer.lastBlock, 65535);
        EXPECT_EQ(rig.transfer.dataRetries, 0u);
        EXPECT_TRUE(rig.window.boxes.empty());
        EXPECT_TRUE(rig.window.endResults.empty()); // the window stays open

        const size_t sent = rig.socket.sent.size();
        rig.At(60.0);
        EXPECT_EQ(rig.socket.sent.size(), sent);
    }
}

TEST_F(TftpFixture, AResentBlockIsCountedOnce) {
    SetFile(test::FirmwareBytes(1500));
    StartAndAcceptRequest();
    At(6.0); // block 1 resent at 3.0 and 6.0
    EXPECT_EQ(TimesOfBlock(1), (std::vector<int64_t>{0, 3000, 6000}));
    EXPECT_EQ(context.BytesSent(), 512u);
    At(6.5);
    Ack(1);
    EXPECT_EQ(window.State(), "Upgrading...1024/1500 bytes");
    EXPECT_EQ(transfer.dataRetries, 0u);
}

TEST_F(TftpFixture, AnAcknowledgementResetsTheResendCount) {
    SetFile(test::FirmwareBytes(3000));
    StartAndAcceptRequest();
    At(29.0); // block 1 resent nine times
    EXPECT_EQ(transfer.dataRetries, 9u);
    Ack(1); // block 2 at 29.0 has ten resends of its own
    At(62.0);
    EXPECT_EQ(TimesOfBlock(2).size(), 11u);
    EXPECT_EQ(window.State(), "Firmware upgrade failed, translate 1024/3000 bytes");
}

TEST_F(TftpFixture, AFileThatNoLongerOpensSendsNothing) {
    SetFile(test::FirmwareBytes(1024));
    StartAndAcceptRequest();
    reader.files.clear();
    socket.sent.clear();

    Ack(1);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Invalid firmware file.");
    EXPECT_EQ(window.boxes[0].caption, "Error");
    EXPECT_EQ(window.boxes[0].icon, MessageIcon::Error);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(transfer.nextBlock, 2); // the block a retry reads again
    EXPECT_EQ(context.BytesSent(), 512u);
    EXPECT_TRUE(window.states.empty());

    // The data timer goes on counting resends that cannot be read, then gives up.
    At(40.0);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(window.boxes.size(), 11u);
    EXPECT_EQ(window.State(), "Firmware upgrade failed, translate 512/1024 bytes");
    ExpectAllStopped();
}

// The first block too: the data timer runs from the acknowledgement of the write request on,
// so a file that cannot be read then is given up, and one readable again goes out whole.
TEST(TftpData, AFirstBlockThatCannotBeReadIsRetriedByTheDataTimer) {
    for (const bool readableAgain : {false, true}) {
        SCOPED_TRACE(readableAgain);
        TftpRig rig;
        const std::vector<uint8_t> file = test::FirmwareBytes(700);
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        rig.Ack(0);
        EXPECT_TRUE(rig.timers.Running(kDataTimerId));
        EXPECT_FALSE(rig.timers.Running(kRequestTimerId));
        ASSERT_EQ(rig.window.boxes.size(), 1u);
        EXPECT_EQ(rig.window.boxes[0].text, "Invalid firmware file.");
        EXPECT_EQ(rig.transfer.nextBlock, 1);
        if (!readableAgain) {
            rig.At(40.0);
            EXPECT_EQ(rig.window.boxes.size(), 11u);
            EXPECT_EQ(rig.window.State(), "Firmware upgrade failed, translate 0/0 bytes");
            EXPECT_EQ(rig.window.logged, Texts{"Firmware upgrade failed, translate 0/0 bytes"});
            EXPECT_TRUE(rig.socket.sent.size() == 1u); // the write request alone
            rig.ExpectAllStopped();
            continue;
        }
        rig.SetFile(file);
        rig.At(3.0); // the first retry
        EXPECT_EQ(rig.TimesOfBlock(1), std::vector<int64_t>{3000});
        rig.Ack(1);
        EXPECT_EQ(rig.socket.sent.back().bytes, test::DataPacket(2, file));
        EXPECT_EQ(rig.window.State(), "Complete...700/700 bytes");
        EXPECT_EQ(rig.context.BytesSent(), 700u); // each block counted once
    }
}

// A transfer sends the bytes of the one file Start named: when the path names another file
// or the file changed, the transfer stops at once instead of sending a mixture of two.
TEST(TftpData, AFileChangedOnDiskStopsTheTransfer) {
    for (const uint16_t changedAt : {uint16_t(1), uint16_t(3)}) {
        SCOPED_TRACE(changedAt);
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(2000));
        files::FileIdentity started;
        started.size = 2000;
        started.inode = 77;
        rig.context.SetFirmwareFile(started);
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        for (uint16_t block = 0; block + 1 < changedAt; ++block)
            rig.Ack(block);
        rig.reader.changed.insert(test::kFirmwarePath);
        const size_t sent = rig.socket.sent.size();
        rig.Ack(uint16_t(changedAt - 1));
        const std::string text = "Firmware file changed on disk, upgrade stopped at " +
                                 std::to_string((changedAt - 1) * 512) + "/2000 bytes";
        EXPECT_EQ(rig.socket.sent.size(), sent);
        EXPECT_EQ(rig.window.State(), text);
        EXPECT_EQ(rig.window.logged, Texts{text});
        ASSERT_EQ(rig.window.boxes.size(), 1u);
        EXPECT_EQ(rig.window.boxes[0].text,
                  "The firmware file changed on disk during the upgrade.\nThe upgrade was "
                  "stopped, so that the switch is sent no mixture of two files.");
        EXPECT_EQ(rig.window.boxes[0].caption, "Error");
        EXPECT_EQ(rig.window.boxes[0].icon, MessageIcon::Error);
        EXPECT_TRUE(rig.window.endResults.empty()); // the window stays open for a new Start
        EXPECT_EQ(rig.context.BytesSent(), 0u);
        for (const files::FileIdentity& asked : rig.reader.identities)
            EXPECT_EQ(asked, started);
        rig.ExpectAllStopped();
        rig.At(60.0);
        EXPECT_EQ(rig.socket.sent.size(), sent);
    }
}

TEST(TftpData, FilesTooLargeForBlockNumbersAreRefused) {
    struct Case {
        uint32_t size;
        bool sent;
    } cases[] = {{33553919, true}, {33553920, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(512));
        rig.reader.reportedSize = &c.size;
        rig.StartAndAcceptRequest();
        EXPECT_EQ(rig.TimesOfBlock(1).size(), c.sent ? 1u : 0u);
        EXPECT_EQ(rig.window.boxes.size(), c.sent ? 0u : 1u);
    }
}

TEST_F(TftpFixture, ADataPacketThatCannotBeSentIsResentByTheTimer) {
    SetFile(test::FirmwareBytes(1024));
    ASSERT_EQ(engine.StartTransfer(), 0);
    socket.failSends = true;
    Ack(0);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Firmware upgrade failed.");
    EXPECT_EQ(window.boxes[0].caption, "Error");
    EXPECT_EQ(window.boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(context.BytesSent(), 512u);
    EXPECT_TRUE(timers.Running(kDataTimerId));

    socket.failSends = false;
    At(3.0);
    EXPECT_EQ(TimesOfBlock(1), std::vector<int64_t>{3000});
    EXPECT_EQ(context.BytesSent(), 512u);
}

// Blocks that cannot be sent are told each time and resent until the transfer is given up.
TEST_F(TftpFixture, DataThatCannotBeSentIsToldEachTimeUntilTheGiveUp) {
    SetFile(test::FirmwareBytes(100));
    ASSERT_EQ(engine.StartTransfer(), 0);
    socket.failSends = true;
    Ack(0);
    At(40.0);
    EXPECT_EQ(window.boxes.size(), 11u);
    EXPECT_EQ(window.State(), "Firmware upgrade failed, translate 100/100 bytes");
    EXPECT_EQ(transfer.lastBlock, 65535);
    ExpectAllStopped();
}

} // namespace
} // namespace nelumo
