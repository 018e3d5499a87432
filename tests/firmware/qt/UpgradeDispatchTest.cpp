// The receive dispatcher's part in an upgrade, in the real main window: the acknowledgement
// of the trigger and the rediscovery of the upgraded switch.
#include "app/PelloraDlg.h"

#include "ecftool/EcfTool.h"
#include "protocol/FieldText.h"
#include "support/Datagrams.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/HeaderTag.h"
#include "support/ListHelpers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace nelumo {
namespace {

using test::Ip;
using test::kTag;
using test::Shown;

const std::initializer_list<uint8_t> kTargetMac = {0x02, 0x00, 0x5e, 0x00, 0x00, 0x07};
const std::initializer_list<uint8_t> kOtherMac = {0x02, 0x00, 0x5e, 0x00, 0x00, 0x08};

// The real main window on fake sockets, with a switch being upgraded in its Monitor List.
struct UpgradeWindowParts {
    test::TempFolder cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    test::FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> dialog;

    UpgradeWindowParts() {
        shared.failures = {"join "};
        test::WriteBytes(cfg.file("define.ecf"),
                         ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                         "multicast_interface_on_off=1\nmulticast_timer_flag=0\n"
                                         "strlen_multi_timer=1\nmulticast_timer=0\n"));
        dialog = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, [this] { return std::make_unique<test::FakeSocket>(shared); },
            cfg.path(), fileDialogs, desktop, clock});
        EXPECT_TRUE(dialog->OnInitDialog());
        // The poll thread's request accounting would race the checks of a slot's answer.
        Parts().StopPolling();
        // The switch being upgraded, in the Monitor List.
        DeviceEntry target = test::AnsweredSwitch("02005e000007", "198.51.100.7");
        target.headerTag = kTag;
        SetFieldText(target.systemName, "core-a");
        const int slot = Parts().lists().AppendMonitor(RecordOf(target)).value_or(-1);
        run = &Parts().firmware().BeginUpgrade(TargetRef{ListOrigin::Monitor, slot, {}});
    }
    Station& Parts() { return dialog->station(); }
    UpgradeRun& Firmware() { return *run; }
    UpgradeRun* run = nullptr;
    uint16_t Sequence() { return Parts().protocolState().SequenceCounter(); }

    void Receive(const test::Bytes& datagram, const char* from) {
        Parts().dispatcher().DispatchDatagram(datagram.data.data(), datagram.data.size(), Ip(from));
        // The window's event loop goes on: what the datagram posted is shown.
        QCoreApplication::processEvents();
    }
    void TriggerReply(std::initializer_list<uint8_t> mac, const char* from, uint16_t status,
                      uint16_t sequence) {
        Receive(test::ReplyHeader(CMD_UPGRADE_TRIGGER_REPLY, kTag, mac, status, sequence), from);
    }
    std::vector<std::string> MonitorRow() {
        std::vector<std::string> cells;
        for (int column = 0; column < dialog->monitorList().ColumnCount(); ++column)
            cells.push_back(dialog->monitorList().Text(0, column));
        return cells;
    }
};

struct UpgradeDispatchTest : ::testing::Test, UpgradeWindowParts {};

TEST_F(UpgradeDispatchTest, TheTargetsAcknowledgementSetsTheFlagAndNothingElse) {
    const std::vector<std::string> row = MonitorRow();
    TriggerReply(kTargetMac, "198.51.100.7", 0, Sequence());
    EXPECT_EQ(Firmware().TriggerAcknowledged(), 1);
    EXPECT_EQ(Sequence(), 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(MonitorRow(), row);
    EXPECT_EQ(dialog->discoveryList().RowCount(), 0);
    EXPECT_EQ(Parts().tables().monitorTable[0].lastCommand, CMD_DISCOVER_REPLY);
    EXPECT_EQ(Firmware().Rediscovered(), 0);
}

TEST_F(UpgradeDispatchTest, TriggerRepliesThatDoNotAcknowledge) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> mac;
        const char* from;
        uint16_t status;
        int sequenceOffset;
        std::vector<std::string> boxes;
        uint16_t sequenceAfter;
        int discoveryRows;
    } cases[] = {
        // The switch's verdict on the password: shown, and the sequence moves on.
        {"a wrong password",
         kTargetMac,
         "198.51.100.7",
         STATUS_PASSWORD,
         0,
         {"Error [error] Password error."},
         1,
         0},
        // An answer to an earlier trigger: nothing at all.
        {"a stale sequence", kTargetMac, "198.51.100.7", 0, 1, {}, 0, 0},
        // Another switch's reply is an ordinary report.
        {"another switch", kOtherMac, "198.51.100.8", 0, 0, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeWindowParts f;
        const std::vector<std::string> row = f.MonitorRow();
        f.TriggerReply(c.mac, c.from, c.status, uint16_t(f.Sequence() + c.sequenceOffset));
        EXPECT_EQ(f.Firmware().TriggerAcknowledged(), 0);
        EXPECT_EQ(Shown(f.boxes), c.boxes);
        EXPECT_EQ(f.Sequence(), c.sequenceAfter);
        EXPECT_EQ(f.MonitorRow(), row);
        EXPECT_EQ(f.dialog->discoveryList().RowCount(), c.discoveryRows);
    }
}

TEST_F(UpgradeDispatchTest, TheTargetsDiscoveryReplyMarksItRediscoveredAndRefreshesItsRow) {
    Parts().lists().EditMonitor(0, [](SwitchRecord& held) { held.answered = 0; });
    Receive(
        test::ReplyHeader(CMD_DISCOVER_REPLY, kTag, kTargetMac).text(ATTR_SYSTEM_NAME, "core-b"),
        "198.51.100.7");
    EXPECT_EQ(Firmware().Rediscovered(), 1);
    EXPECT_EQ(Parts().tables().monitorTable[0].answered, kAnswered);
    EXPECT_EQ(dialog->monitorList().Text(0, 5), "core-b");
    EXPECT_EQ(Firmware().TriggerAcknowledged(), 0);
}

TEST_F(UpgradeDispatchTest, RediscoveryIsNotedBeforeTheStatusAndOnlyForTheTarget) {
    Receive(test::ReplyHeader(CMD_DISCOVER_REPLY, kTag, kOtherMac), "198.51.100.8");
    EXPECT_EQ(Firmware().Rediscovered(), 0);
    EXPECT_EQ(dialog->discoveryList().RowCount(), 1);
    // A reply with a status still says that the switch is back.
    Receive(test::ReplyHeader(CMD_DISCOVER_REPLY, kTag, kTargetMac, STATUS_COMMAND),
            "198.51.100.7");
    EXPECT_EQ(Firmware().Rediscovered(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    // A foreign tag does not.
    // (a new run, which has heard nothing yet)
    run = &Parts().firmware().BeginUpgrade(TargetRef{ListOrigin::Monitor, 0, {}});
    Receive(test::ReplyHeader(CMD_DISCOVER_REPLY, ~kTag, kTargetMac), "198.51.100.7");
    EXPECT_EQ(Firmware().Rediscovered(), 0);
}

} // namespace
} // namespace nelumo
