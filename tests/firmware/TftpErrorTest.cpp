#include "TftpFixture.h"

#include "firmware/TftpPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::Bytes;
using test::TftpFixture;
using test::TftpRig;

using Texts = std::vector<std::string>;

const std::string kHint = "\nThe device will reboot. Please wait";

// An ERROR from the switch, to the write request or to a block: its text is logged and handed
// to the window, and from then on the switch is heard no more and nothing is resent; the
// owner ends the run once the operator has read the box.
TEST(TftpError, TheSwitchsTextIsLoggedAndReportedAndTheSwitchHeardNoMore) {
    const std::string text = "Flash write failed";
    for (const bool duringRequest : {false, true}) {
        SCOPED_TRACE(duringRequest ? "answering the write request" : "answering block 2");
        TftpRig rig;
        rig.SetFile(test::FirmwareBytes(2000));
        ASSERT_EQ(rig.engine.StartTransfer(), 0);
        if (!duringRequest) {
            rig.Ack(0);
            rig.Ack(1);
        }
        rig.socket.sent.clear();
        rig.Error(2, text);

        EXPECT_EQ(rig.window.refusals, Texts{text});
        EXPECT_EQ(rig.window.logged, Texts{text});
        EXPECT_TRUE(rig.window.boxes.empty());
        EXPECT_TRUE(rig.engine.Running());
        EXPECT_FALSE(rig.timers.Running(kDataTimerId));
        // While the box waits: acknowledgements and further errors change nothing.
        rig.Ack(2);
        rig.Error(0, "second");
        rig.At(duringRequest ? 1.0 : 60.0);
        EXPECT_TRUE(duringRequest || rig.socket.sent.empty());
        EXPECT_EQ(rig.window.refusals, Texts{text});
        EXPECT_TRUE(rig.window.endResults.empty());
        EXPECT_EQ(rig.window.resultChecks, 0);

        // The operator confirmed: the owner ends the run.
        EXPECT_FALSE(rig.engine.Cancel());
        rig.engine.ResetTransfer();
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
    // The text runs to the end of a datagram longer than the receive buffer, no zero.
    std::vector<uint8_t> datagram = Bytes().u16(5).u16(0).data;
    datagram.insert(datagram.end(), longText.begin(), longText.end());
    datagram.resize(1000, 'z');
    TftpRig rig;
    ASSERT_EQ(rig.engine.StartTransfer(), 0);
    rig.Receive(datagram);
    EXPECT_EQ(rig.window.logged, Texts{longText.substr(0, 99)});
    EXPECT_EQ(rig.window.refusals, Texts{longText.substr(0, 99)});
}

// The box: the switch's text, with the reboot hint when bits 29 to 31 of its fourth
// capability word are all clear, cut so that both fit the message buffer.
TEST(TftpError, TheBoxTextAndTheRebootHint) {
    const std::string text = "Flash write failed";
    const std::string longText = std::string(60, 'a') + std::string(39, 'b');
    const struct {
        const char* name;
        std::string text;
        uint32_t word3;
        std::string shown;
    } cases[] = {
        {"bit 29 set", text, 0x20000000, text},
        {"all clear", text, 0, text + kHint},
        {"lower bits only", text, 0x1FFFFFFF, text + kHint},
        {"bit 31 set", text, 0x80000000, text},
        {"long, no hint", longText, 0x20000000, longText},
        {"long, with the hint", longText, 0, longText.substr(0, 63) + kHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusalText(c.text, c.word3), c.shown);
        EXPECT_LE(RefusalText(c.text, c.word3).size(), 99u);
    }
}

} // namespace
} // namespace nelumo
