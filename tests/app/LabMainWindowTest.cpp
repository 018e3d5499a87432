// Discovery with the real main window against simulated switches in the test LAN.
#include "LabFixture.h"

namespace nelumo {
namespace {

// Adds one helper to the lab fixture; every test below builds on it.
struct LabMainWindow : test::LabWindow {
    // A switch added by address: it has no MAC until it answers.
    void MonitorByAddress(const char* ip) {
        // Value-initialised, so each field not set below is zero. Unlike AddByHand, which answers
        // the fixture's prompt and clicks Add, this puts the record straight into the station's
        // monitor list.
        SwitchRecord slot{};
        SetFieldText(slot.ipText, ip);
        slot.statusIcon = -1;
        slot.dhcpState = 2;
        slot.groupInterval = -1;
        dialog->station().lists().AppendMonitor(slot);
    }
};

// Settle waits for both the rows and the monitored switch's MAC in column 2, then for every
// datagram the switches sent to be read. Only then can the exact counts below be asserted without
// a late reply changing them.
TEST_F(LabMainWindow, DiscoverFillsTheDiscoveryListAndRefreshesMonitoredSwitches) {
    MonitorByAddress("198.51.100.13");
    Discover();
    ASSERT_TRUE(Settle([&] {
        return dialog->discoveryList().RowCount() >= 4 &&
               dialog->monitorList().Text(0, 2) == "02005e00000d";
    }));
    EXPECT_TRUE(boxes.shown.empty());
    // Each switch answered the broadcast and the group, and has one row.
    QtContentList& list = dialog->discoveryList();
    // Four rows, for .11, .12, .14 and .15. The monitored .13 is kept out of this list, and .16
    // and .17 are dropped, as checked at the end.
    ASSERT_EQ(list.RowCount(), 4);
    const int a = DiscoveryRow("198.51.100.11");
    ASSERT_GE(a, 0);
    std::vector<std::string> cells;
    // The expected row has 11 cells, so this equality also pins the list's column count at 11.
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

// Five rows at first. Moving .11 to the Monitor List leaves four, and a second discovery must
// rebuild the list to those same four instead of adding .11 back.
TEST_F(LabMainWindow, DiscoverAgainStartsTheListAfresh) {
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 5; }));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 5);
    dialog->discoveryList().SetSelected(DiscoveryRow("198.51.100.11"), true);
    Click(ui::IDC_ADD_TO_MONITOR);
    EXPECT_EQ(dialog->monitorList().RowCount(), 1);
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 4; }));
    EXPECT_EQ(dialog->discoveryList().RowCount(), 4);
    EXPECT_EQ(DiscoveryRow("198.51.100.11"), -1);
    EXPECT_EQ(dialog->monitorList().Text(0, 1), "198.51.100.11");
    // The monitored record counts .11's answer to the second discovery.
    EXPECT_EQ(dialog->station().tables().monitorTable[0].answered, 1);
}

// The longer timeout allows for 256 rows of replies. The loop checks that every box shown is the
// same refusal, however many switches past 256 answered.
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

namespace nelumo {
namespace {

// This unnamed namespace is the same one as above in this file, so LabMainWindow is still visible
// here.
TEST_F(LabMainWindow, TwoSwitchesReportingOneAddressCannotBeAdded) {
    Discover();
    ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 2; }));
    ASSERT_EQ(dialog->discoveryList().RowCount(), 2);
    EXPECT_EQ(dialog->discoveryList().Text(1, 1), "198.51.100.11");
    dialog->discoveryList().SetSelected(0, true);
    dialog->discoveryList().SetSelected(1, true);
    Click(ui::IDC_ADD_TO_MONITOR);
    // One box for each selected row: both share the address, so neither is added, and both rows
    // stay in the Discovery List.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const MessageBoxRequest& box : boxes.shown) {
        EXPECT_EQ(box.text, "Duplicate IP address.");
        EXPECT_EQ(box.caption, "Add fail");
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    EXPECT_EQ(dialog->monitorList().RowCount(), 0);
    EXPECT_EQ(dialog->discoveryList().RowCount(), 2);
}

} // namespace
} // namespace nelumo
