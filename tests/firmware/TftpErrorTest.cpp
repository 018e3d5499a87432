#include "TftpFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::Bytes;
using test::FakeUpgradeWindow;
using test::TftpFixture;
using test::TftpRig;

using Texts = std::vector<std::string>;

const std::string kHint = "\nThe device will reboot. Please wait";

// The switch's text, with the reboot hint when bits 29 to 31 of its fourth capability word
// are all clear; confirmed, the box leaves " " and ends the window with 0.
TEST(TftpError, TheSwitchsTextAndTheRebootHint) {
    const std::string text = "Flash write failed";
    struct Case {
        const char* name;
        uint32_t word3;
        bool duringRequest; // the switch refuses the write request itself
        std::string shown;
    } cases[] = {
        {"bit 29 set", 0x20000000, false, text},
        {"all clear", 0, false, text + kHint},
        {"lower bits only", 0x1FFFFFFF, false, text + kHint},
        {"bit 31 set", 0x80000000, false, text},
        {"answering the write request", 0, true, text + kHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TftpRig rig;
        rig.window.capabilityWord3 = c.word3;
        rig.SetFile(test::FirmwareBytes(2000));
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        if (!c.duringRequest) {
            rig.Ack(0);
            rig.Ack(1);
        }
        rig.Error(2, text);

        ASSERT_EQ(rig.window.boxes.size(), 1u);
        EXPECT_EQ(rig.window.boxes[0].text, c.shown);
        EXPECT_EQ(rig.window.boxes[0].caption, "Firmware upgrade failed.");
        EXPECT_EQ(rig.window.boxes[0].icon, MessageIcon::Error);
        EXPECT_EQ(rig.window.logged, Texts{text});
        EXPECT_EQ(rig.window.State(), " ");
        EXPECT_EQ(rig.window.endResults, std::vector<int>{0});
        EXPECT_EQ(rig.window.resultChecks, 0);
        EXPECT_EQ(rig.context.BytesSent(), 0u);
        EXPECT_EQ(rig.transfer.nextBlock, 0);
        EXPECT_EQ(rig.transfer.lastBlock, 65535);
        EXPECT_EQ(rig.transfer.fileSize, 0u);
        EXPECT_EQ(rig.socket.closes, 1);
        rig.ExpectAllStopped();
    }
}

TEST(TftpError, LongTextsAreCutToTheMessageBuffer) {
    const std::string longText = std::string(60, 'a') + std::string(60, 'b');
    struct Case {
        const char* name;
        std::vector<uint8_t> datagram;
        uint32_t word3;
        std::string logged;
        std::string shown;
    } cases[] = {
        {"no hint", Bytes().u16(5).u16(0).data, 0x20000000, longText.substr(0, 99),
         longText.substr(0, 99)},
        {"with the hint", Bytes().u16(5).u16(0).data, 0, longText.substr(0, 99),
         longText.substr(0, 63) + kHint},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text runs to the end of a datagram longer than the receive buffer, no zero.
        c.datagram.insert(c.datagram.end(), longText.begin(), longText.end());
        c.datagram.resize(1000, 'z');
        TftpRig rig;
        rig.window.capabilityWord3 = c.word3;
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        rig.Receive(c.datagram);
        EXPECT_EQ(rig.window.logged, Texts{c.logged});
        ASSERT_EQ(rig.window.boxes.size(), 1u);
        EXPECT_EQ(rig.window.boxes[0].text, c.shown);
        EXPECT_EQ(rig.window.boxes[0].text.size(), 99u);
    }
}

TEST_F(TftpFixture, WhileTheErrorBoxIsOpenPacketsAreDroppedAndNoBlockIsResent) {
    window.capabilityWord3 = 0x20000000;
    SetFile(test::FirmwareBytes(2000));
    StartAndAcceptRequest();
    socket.sent.clear();
    window.whileOpen = [this](const FakeUpgradeWindow::Box&) {
        Ack(1);
        Error(0, "second");
        At(60.0);
        EXPECT_TRUE(socket.open); // closed only when the operator confirms
    };
    Error(0, "first");

    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.logged, Texts{"first"});
    EXPECT_EQ(window.states, Texts{" "});
    EXPECT_EQ(window.endResults, std::vector<int>{0});
    ExpectAllStopped();
}

// One box at a time: an ERROR that comes while a send error box is open is logged at once
// and shown when that box is closed.
TEST_F(TftpFixture, AnErrorDuringAnotherBoxIsShownAfterIt) {
    window.capabilityWord3 = 0x20000000;
    SetFile(test::FirmwareBytes(2000));
    ASSERT_EQ(engine.StartTransfer(), 0);
    socket.failSends = true;
    window.whileOpen = [this](const FakeUpgradeWindow::Box& box) {
        if (box.text == "Firmware upgrade failed.") {
            Error(1, "No space");
            EXPECT_EQ(window.logged, Texts{"No space"});
            EXPECT_TRUE(window.endResults.empty());
        }
    };
    Ack(0);

    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[0].text, "Firmware upgrade failed.");
    EXPECT_EQ(window.boxes[0].caption, "Error");
    EXPECT_EQ(window.boxes[1].text, "No space");
    EXPECT_EQ(window.boxes[1].caption, "Firmware upgrade failed.");
    EXPECT_EQ(window.deepestNesting, 1);
    EXPECT_EQ(window.State(), " ");
    EXPECT_EQ(window.endResults, std::vector<int>{0});
    ExpectAllStopped();
}

TEST_F(TftpFixture, ACancelWhileTheErrorBoxIsOpenLeavesTheEndToTheOwner) {
    ASSERT_EQ(engine.StartTransfer(), 0);
    window.whileOpen = [this](const FakeUpgradeWindow::Box&) { engine.Cancel(); };
    Error(0, "Access violation");
    EXPECT_EQ(window.boxes.size(), 1u);
    EXPECT_TRUE(window.states.empty());
    EXPECT_TRUE(window.endResults.empty());
    EXPECT_EQ(socket.closes, 1);
    ExpectAllStopped();
}

} // namespace
} // namespace nelumo
