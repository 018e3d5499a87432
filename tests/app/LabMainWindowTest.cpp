// The real main window against simulated switches over real sockets. These tests run only
// inside the private test LAN (scripts/lab), which CTest starts for them.
#include "app/PelloraDlg.h"

#include "net/UdpSocket.h"
#include "platform/FakeMessageBoxes.h"
#include "platform/FakePlatform.h"
#include "platform/qt/QtTimers.h"
#include "protocol/FieldText.h"
#include "settings/CfgFolder.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace nelumo {
namespace {

struct LabMainWindow : ::testing::Test {
    FakeMessageBoxes boxes;
    QtTimers timers;
    FakeFileDialogs fileDialogs;
    FakeDesktop desktop;
    FakeClock clock;
    std::unique_ptr<CPelloraDlg> dialog;

    void SetUp() override {
        if (!std::getenv("NELUMO_LAB"))
            GTEST_SKIP() << "runs only inside scripts/lab";
        dialog = std::make_unique<CPelloraDlg>(
            MainWindowServices{boxes, timers, &UdpSocket::Create, GetCfgFolder(), fileDialogs,
                               desktop, clock});
        timers.SetContext(dialog.get());
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    void Discover() {
        static_cast<QPushButton*>(dialog->Control(ui::IDC_DISCOVER))->click();
    }
    // Waits for the condition, then lets late and repeated replies arrive too.
    bool Settle(const std::function<bool()>& done, int timeoutMs = 10000) {
        bool ok = QTest::qWaitFor(done, timeoutMs);
        QTest::qWait(700);
        return ok;
    }
    int DiscoveryRow(const std::string& ip) {
        for (int row = 0; row < dialog->discoveryList().RowCount(); ++row)
            if (dialog->discoveryList().Text(row, 1) == ip)
                return row;
        return -1;
    }
    const DeviceEntry* DiscoverySlot(const std::string& ip) {
        for (const DeviceEntry& slot : dialog->tables().discoveryTable.slots)
            if (FieldText(slot.ipText) == ip)
                return &slot;
        return nullptr;
    }
    // A switch added by address: it has no MAC until it answers.
    void MonitorByAddress(const char* ip) {
        DeviceEntry& slot = dialog->tables().monitorTable.slots[0];
        SetFieldText(slot.ipText, ip);
        slot.statusIcon = -1;
        slot.dhcpState = 2;
        slot.groupInterval = -1;
        dialog->lists().ShowMonitorRow(0);
    }
};

TEST_F(LabMainWindow, DiscoverFillsTheDiscoveryListAndRefreshesMonitoredSwitches) {
    MonitorByAddress("198.51.100.13");
    Discover();
    ASSERT_TRUE(Settle([&] {
        return dialog->discoveryList().RowCount() >= 4 &&
               dialog->monitorList().Text(0, 2) == "02005e00000d";
    }));
    EXPECT_TRUE(boxes.shown.empty());
    // Each switch answered the broadcast and the group, and has one row.
    QtListView& list = dialog->discoveryList();
    ASSERT_EQ(list.RowCount(), 4);
    const int a = DiscoveryRow("198.51.100.11");
    ASSERT_GE(a, 0);
    std::vector<std::string> cells;
    for (int column = 0; column < list.ColumnCount(); ++column)
        cells.push_back(list.Text(a, column));
    EXPECT_EQ(cells, (std::vector<std::string>{"02005e00000b", "198.51.100.11", "2.001.003",
                                               "NL-508 8-Port Managed Switch", "core-a", "enable",
                                               "rack 1", "198.51.100.1", "255.255.255.0",
                                               "198.51.100.1", "300"}));
    const int b = DiscoveryRow("198.51.100.12");
    EXPECT_EQ(list.Text(b, 5), "disable");
    EXPECT_EQ(list.Text(b, 10), "disable");
    // The monitored switch is refreshed in the Monitor List only.
    EXPECT_EQ(DiscoveryRow("198.51.100.13"), -1);
    EXPECT_EQ(dialog->monitorList().RowCount(), 1);
    EXPECT_EQ(dialog->monitorList().Text(0, 5), "monitored");
    // Another protocol version: MAC, address and versions only.
    const int bare = DiscoveryRow("198.51.100.14");
    ASSERT_GE(bare, 0);
    EXPECT_EQ(list.Text(bare, 0), "02005e00000e");
    EXPECT_EQ(list.Text(bare, 2), "1.001.001");
    EXPECT_EQ(list.Text(bare, 3), "");
    // Not configurable until new firmware arrives.
    ASSERT_NE(DiscoverySlot("198.51.100.15"), nullptr);
    EXPECT_EQ(DiscoverySlot("198.51.100.15")->firmwareState, 100);
    EXPECT_EQ(DiscoverySlot("198.51.100.11")->firmwareState, 0);
    // A foreign tag and minor version 0 leave no trace.
    EXPECT_EQ(DiscoveryRow("198.51.100.16"), -1);
    EXPECT_EQ(DiscoveryRow("198.51.100.17"), -1);
}

TEST_F(LabMainWindow, DiscoverAgainStartsTheListAfresh) {
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 5; }));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 5);
    dialog->discoveryList().SetSelected(DiscoveryRow("198.51.100.11"), true);
    static_cast<QPushButton*>(dialog->Control(ui::IDC_ADD_TO_MONITOR))->click();
    EXPECT_EQ(dialog->monitorList().RowCount(), 1);
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 4; }));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    EXPECT_EQ(DiscoveryRow("198.51.100.11"), -1);
    EXPECT_EQ(dialog->monitorList().Text(0, 1), "198.51.100.11");
    EXPECT_EQ(dialog->tables().monitorTable.slots[0].answered, 1);
}

TEST_F(LabMainWindow, AFullDiscoveryListRefusesThe257thSwitch) {
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 256; }, 30000));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 256);
    ASSERT_FALSE(boxes.shown.empty());
    for (const MessageBoxRequest& box : boxes.shown) {
        EXPECT_EQ(box.text, "Cannot add device.\nMaximum of 256 devices reached.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
}

} // namespace
} // namespace nelumo
