/*
 * Drives DeviceLists through DeviceListsFixture. Switches are placed on the discovery or monitor
 * list with Discover and Monitor, fed reports through Report, OnDeviceReport, RecordBareReply and
 * OnDhcpRefreshFailed, and moved by the operator gestures. Each test then reads back the fake
 * views' cells, images and selection, the slots in f->tables, each row's item data, and the
 * message boxes captured in f->boxes. The last group checks two things: the monitor lock is not
 * held while a view is notified or a box is open, and a report handled inside an open box sees a
 * table that is already packed.
 */
#include "DeviceTestSupport.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace nelumo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Four MACs that differ only in the last digit, so their string order is A, B, C, D.
constexpr const char* kMacA = "00a0b1c2d3e4";
constexpr const char* kMacB = "00a0b1c2d3e5";
constexpr const char* kMacC = "00a0b1c2d3e6";
constexpr const char* kMacD = "00a0b1c2d3e7";

// The texts Shown is expected to return for the full-table, duplicate-address and set-confirmed
// boxes.
const std::string kFullBox = "Error [error] Cannot add device.\nMaximum of 256 devices reached.";
const std::string kDuplicateBox = "Add fail [error] Duplicate IP address.";
const std::string kSetBox = "Information [information] Set successful";

// Every test or case takes a new fixture so tables, views, boxes and the pending set target never
// carry over; multicastOnOff decides whether the Group Interval column exists.
std::unique_ptr<DeviceListsFixture> Fresh(int multicastOnOff = 1) {
    return std::make_unique<DeviceListsFixture>(multicastOnOff);
}

// One datagram carrying every attribute a row displays; FullReportShowsEveryCell expects each of
// them in its own cell.
Bytes FullReport() {
    return Bytes()
        .text(ATTR_PRODUCT_NAME, "Edge-8 Switch")
        .text(ATTR_SYSTEM_NAME, "lab-rack-3")
        .text(ATTR_LOCATION, "Room 4")
        .address(ATTR_IP_ADDRESS, "192.0.2.20")
        .address(ATTR_SUBNET_MASK, "255.255.255.0")
        .address(ATTR_GATEWAY, "192.0.2.254")
        .address(ATTR_TRAP_IP, "192.0.2.1")
        .dhcp(1)
        .groupInterval(300)
        .capabilities(0x2003FF, 0);
}

// Prints i as four hex digits after a fixed prefix, so indices below 65536 give distinct MACs,
// e.g. 255 gives "00a0b1c200ff".
std::string MacOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "00a0b1c2%04x", unsigned(i));
    return text;
}

std::string IpOf(int i) {
    return "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
}

// Item data in view order; the tests expect it to equal the row index after every update, even
// after a reorder.
std::vector<intptr_t> ItemData(const DeviceRows& rows) {
    std::vector<intptr_t> data;
    for (int row = 0; row < rows.RowCount(); ++row) {
        data.push_back(rows.ItemData(row));
    }
    return data;
}

// Row images in view order; the tests expect -1 for a switch that is answering and the slot's
// statusIcon for one marked not alive.
std::vector<int> Images(const test::FakeList& list) {
    std::vector<int> images;
    for (int row = 0; row < list.RowCount(); ++row) {
        images.push_back(list.Image(row));
    }
    return images;
}

TEST(DeviceListsTest, FullReportShowsEveryCell) {
    // The cells after the address columns, identical in both lists; the dhcp(1) attribute reads
    // "enable" and the group interval of 300 prints as a plain number.
    const std::vector<std::string> shared = {"2.001.003",     "Edge-8 Switch", "lab-rack-3",
                                             "enable",        "Room 4",        "192.0.2.1",
                                             "255.255.255.0", "192.0.2.254",   "300"};
    const struct {
        int multicastOnOff;
        bool monitored;
    } kCases[] = {{1, false}, {1, true}, {0, false}, {0, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.multicastOnOff << (c.monitored ? " monitor" : ""));
        auto f = Fresh(c.multicastOnOff);
        if (c.monitored) {
            f->Monitor(kMacA, "192.0.2.20");
        }
        f->Discover(kMacA, "192.0.2.20", FullReport());

        // A monitor row starts with an empty status cell and puts the IP before the MAC, while a
        // discovery row starts with the MAC.
        std::vector<std::string> expected = c.monitored
                                                ? std::vector<std::string>{"", "192.0.2.20", kMacA}
                                                : std::vector<std::string>{kMacA, "192.0.2.20"};
        // With multicast off, the last shared cell, the group interval, is dropped, matching the
        // column counts checked in DeviceColumnsTest.
        expected.insert(expected.end(), shared.begin(), shared.end() - (c.multicastOnOff ? 0 : 1));
        test::FakeList& shown = c.monitored ? f->monitor : f->discovery;
        const test::FakeList& other = c.monitored ? f->discovery : f->monitor;
        const DeviceRows& rows = c.monitored ? f->lists.MonitorRows() : f->lists.DiscoveryRows();
        ASSERT_EQ(shown.RowCount(), 1);
        EXPECT_EQ(Cells(shown, 0), expected);
        EXPECT_EQ(shown.Image(0), -1);
        // The single row's item data is its index, 0.
        EXPECT_EQ(rows.ItemData(0), 0);
        // A report from a monitored MAC lands only on the monitor list, and one from an unknown
        // MAC lands only on discovery.
        EXPECT_EQ(other.RowCount(), 0);
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

TEST(DeviceListsTest, StoredSlotIsTheDecodedRecordWithLivenessPresets) {
    auto f = Fresh();
    f->Discover(kMacA, "192.0.2.20", Bytes().text(ATTR_SYSTEM_NAME, "first"));
    f->Discover(kMacA, "192.0.2.20", Bytes().text(ATTR_LOCATION, "Room 4").dhcp(0));

    // The first report's system name "first" is absent from the expected slot. A second answer
    // from the same MAC therefore replaces the decoded record instead of merging into it, and the
    // liveness fields are then preset as below.
    DeviceEntry expected = AnsweredSwitch(kMacA, "192.0.2.20");
    SetFieldText(expected.location, "Room 4");
    expected.dhcpState = 0;
    expected.headerTag = kTag;
    expected.rowState = 1;
    expected.statusIcon = -1;
    expected.answered = 1;
    expected.unansweredCount = 0;
    // Byte for byte: the monitor list file stores slots as they are held.
    const DeviceEntry held = EntryOf(f->tables.discoveryTable[0]);
    EXPECT_EQ(std::memcmp(&held, &expected, sizeof expected), 0);
    // The repeated MAC reused slot 0 instead of taking the next free slot.
    EXPECT_TRUE(IsFree(f->tables.discoveryTable[1]));
}

TEST(DeviceListsTest, ReportFromAMonitoredSwitchRewritesItsRow) {
    // Not alive at a new address keeps image 1 in the view, while not alive at the same address
    // resets it to -1; in every case the slot itself goes back to the answering state.
    const struct {
        const char* name;
        int statusIcon;
        const char* reportIp;
        int image;
    } kCases[] = {
        {"new address, not alive", 1, "10.0.0.9", 1},
        {"new address, alive", -1, "10.0.0.9", -1},
        {"same address, not alive", 1, "10.0.0.2", -1},
        {"same address, alive", -1, "10.0.0.2", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        f->Monitor(kMacA, "10.0.0.1");
        const int slot = f->Monitor(kMacB, "10.0.0.2");
        f->Monitor(kMacC, "10.0.0.3");
        // Kept as a reference so the checks below read the slot after the report has been applied.
        const SwitchRecord& entry = f->tables.monitorTable[slot];
        if (c.statusIcon == 1) {
            // Edits the held slot through a callback to mark B not alive, with three unanswered
            // counted.
            f->lists.EditMonitor(slot, [](SwitchRecord& held) {
                held.rowState = 2;
                held.statusIcon = 1;
                held.answered = 0;
                held.unansweredCount = 3;
            });
        }
        // Sorted by the operator: C, A, B.
        f->lists.MonitorRows().Reorder({2, 0, 1});

        // B's report is matched to its slot by MAC even from a new address, and its row, now last
        // in view order, is rewritten where it stands instead of being moved.
        f->Report(AnsweredSwitch(kMacB, c.reportIp), Bytes().text(ATTR_SYSTEM_NAME, "core"));

        EXPECT_THAT(ColumnTexts(f->monitor, kMonitorIpColumn),
                    ElementsAre("10.0.0.3", "10.0.0.1", c.reportIp));
        EXPECT_THAT(Images(f->monitor), ElementsAre(-1, -1, c.image));
        EXPECT_EQ(f->monitor.Text(2, kMonitorMacColumn), kMacB);
        // Column 5 of the monitor list is System Name.
        EXPECT_EQ(f->monitor.Text(2, 5), "core");
        // These slot values are reset by the report whichever image the view ends up with.
        EXPECT_EQ(entry.rowState, 1);
        EXPECT_EQ(entry.answered, 1);
        EXPECT_EQ(entry.unansweredCount, 0);
        EXPECT_EQ(f->discovery.RowCount(), 0);
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

TEST(DeviceListsTest, SecondAnswerOfADiscoveredSwitchChangesItsRowInPlace) {
    auto f = Fresh();
    f->Discover(kMacA, "10.0.0.1");
    f->Discover(kMacB, "10.0.0.2", Bytes().text(ATTR_SYSTEM_NAME, "old"));
    f->Discover(kMacC, "10.0.0.3");
    // Selecting C checks that a rewrite of another row leaves the selection alone.
    SelectOnly(f->discovery, {2});

    // The same MAC from a new address rewrites row 1's address and name while its position, its
    // slot and every row's item data stay as they were.
    f->Discover(kMacB, "10.0.0.22", Bytes().text(ATTR_SYSTEM_NAME, "renamed"));

    EXPECT_THAT(ColumnTexts(f->discovery, kDiscoveryMacColumn), ElementsAre(kMacA, kMacB, kMacC));
    EXPECT_THAT(ColumnTexts(f->discovery, 1), ElementsAre("10.0.0.1", "10.0.0.22", "10.0.0.3"));
    // Column 4 of the discovery list is System Name.
    EXPECT_EQ(f->discovery.Text(1, 4), "renamed");
    EXPECT_THAT(ItemData(f->lists.DiscoveryRows()), ElementsAre(0, 1, 2));
    EXPECT_EQ(f->discovery.SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(FieldText(f->tables.discoveryTable[1].systemName), "renamed");
}

TEST(DeviceListsTest, AddingThreeWhenTheSecondIsMonitoredMovesTheOtherTwo) {
    auto f = Fresh();
    f->Discover(kMacA, "10.0.0.1", Bytes().text(ATTR_PRODUCT_NAME, "Edge-8"));
    f->Discover(kMacB, "10.0.0.2");
    f->Discover(kMacC, "10.0.0.3");
    // Listed by hand or loaded from a file after the discovery.
    f->Monitor("00a0b1c2d3ff", "10.0.0.2");
    SelectOnly(f->discovery, {0, 1, 2});

    // B's address already belongs to a monitored switch with another MAC, so only B is refused,
    // with one duplicate box, while A and C move. The discovery table is packed afterwards: B
    // drops into slot 0 and slots 1 and 2 are freed.
    f->gestures.AddSelectedToMonitor();

    EXPECT_THAT(Shown(f->boxes), ElementsAre(kDuplicateBox));
    EXPECT_THAT(ColumnTexts(f->discovery, kDiscoveryMacColumn), ElementsAre(kMacB));
    EXPECT_EQ(FieldText(f->tables.discoveryTable[0].macText), kMacB);
    EXPECT_TRUE(IsFree(f->tables.discoveryTable[1]));
    EXPECT_TRUE(IsFree(f->tables.discoveryTable[2]));
    // Moved switches are appended after the existing monitor row in their discovery order.
    EXPECT_THAT(ColumnTexts(f->monitor, kMonitorIpColumn),
                ElementsAre("10.0.0.2", "10.0.0.1", "10.0.0.3"));
    EXPECT_THAT(ColumnTexts(f->monitor, kMonitorMacColumn),
                ElementsAre("00a0b1c2d3ff", kMacA, kMacC));
    // A's product name travels with it into monitor column 4.
    EXPECT_EQ(f->monitor.Text(1, 4), "Edge-8");
    EXPECT_THAT(Images(f->monitor), ElementsAre(-1, -1, -1));
    EXPECT_THAT(ItemData(f->lists.MonitorRows()), ElementsAre(0, 1, 2));
    // A moved switch starts without an icon and with row state 0, unlike a report, which sets row
    // state 1.
    EXPECT_EQ(f->tables.monitorTable[1].statusIcon, -1);
    EXPECT_EQ(f->tables.monitorTable[1].rowState, 0);
}

TEST(DeviceListsTest, TwoDiscoveredSwitchesWithOneAddressCannotBeAdded) {
    const struct {
        bool doubleClick;
        int row;
    } kCases[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.doubleClick ? "double click " : "add ") << c.row);
        auto f = Fresh();
        f->Discover(kMacA, "10.0.0.7");
        f->Discover(kMacB, "10.0.0.7");
        SelectOnly(f->discovery, {c.row});
        if (c.doubleClick) {
            f->gestures.OnDiscoveryDoubleClick();
        } else {
            f->gestures.AddSelectedToMonitor();
        }
        EXPECT_THAT(Shown(f->boxes), ElementsAre(kDuplicateBox));
        EXPECT_THAT(ColumnTexts(f->discovery, kDiscoveryMacColumn), ElementsAre(kMacA, kMacB));
        EXPECT_EQ(f->monitor.RowCount(), 0);
    }
}

TEST(DeviceListsTest, DoubleClickMovesExactlyOneSelectedSwitch) {
    // A double click acts only when exactly one row is selected: none or two selected leaves both
    // lists unchanged and shows no box.
    const struct {
        std::vector<int> selected;
        std::vector<std::string> discoveryAfter;
        std::vector<std::string> monitorAfter;
    } kCases[] = {
        {{}, {kMacA, kMacB, kMacC}, {}},
        {{0, 2}, {kMacA, kMacB, kMacC}, {}},
        {{0}, {kMacB, kMacC}, {kMacA}},
        {{1}, {kMacA, kMacC}, {kMacB}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.selected));
        auto f = Fresh();
        f->Discover(kMacA, "10.0.0.1");
        f->Discover(kMacB, "10.0.0.2");
        f->Discover(kMacC, "10.0.0.3");
        for (const int row : c.selected) {
            f->discovery.SetSelected(row, true);
        }
        f->gestures.OnDiscoveryDoubleClick();

        EXPECT_EQ(ColumnTexts(f->discovery, kDiscoveryMacColumn), c.discoveryAfter);
        EXPECT_EQ(ColumnTexts(f->monitor, kMonitorMacColumn), c.monitorAfter);
        // After a move the discovery slots stay packed in row order, and the slot past the last
        // remaining row has an empty MAC.
        for (size_t slot = 0; slot < 3; ++slot) {
            const std::string_view mac = FieldText(f->tables.discoveryTable[int(slot)].macText);
            EXPECT_EQ(mac, slot < c.discoveryAfter.size() ? c.discoveryAfter[slot] : "") << slot;
        }
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

TEST(DeviceListsTest, ReplyToThePendingSetRequestIsConfirmedOnce) {
    const struct {
        const char* name;
        uint16_t command;
        const char* pendingMac;
        const char* pendingIp;
        const char* replyIp;
        bool confirmed;
    } kCases[] = {
        {"broadcast set reply, same MAC", CMD_SET_BROADCAST_REPLY, kMacA, "0.0.0.0", "10.0.0.1",
         true},
        {"unicast set reply from the new address", CMD_SET_UNICAST_REPLY, "", "10.0.0.50",
         "10.0.0.50", true},
        {"set reply from another switch", CMD_SET_UNICAST_REPLY, kMacB, "10.0.0.2", "10.0.0.1",
         false},
        {"discovery reply from the target", CMD_DISCOVER_REPLY, kMacA, "10.0.0.1", "10.0.0.1",
         false},
        {"trigger reply from the target", CMD_UPGRADE_TRIGGER_REPLY, kMacA, "10.0.0.1", "10.0.0.1",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        f->Monitor(kMacA, "10.0.0.1");
        f->protocol.SetPendingSetMac(c.pendingMac);
        f->protocol.SetPendingSetIp(Ip(c.pendingIp));

        // The same reply arrives twice so the test can show the first confirmation clears the
        // pending target and no second box follows.
        f->Report(AnsweredSwitch(kMacA, c.replyIp, 3, c.command));
        f->Report(AnsweredSwitch(kMacA, c.replyIp, 3, c.command));

        EXPECT_EQ(Shown(f->boxes),
                  c.confirmed ? std::vector<std::string>{kSetBox} : std::vector<std::string>{});
        // A confirmed target no longer matches; an unconfirmed one is still pending.
        EXPECT_EQ(f->protocol.IsPendingSetReply(c.pendingMac, Ip(c.pendingIp)), !c.confirmed);
        // The row takes the reply's address whether or not the reply confirmed anything.
        EXPECT_EQ(f->monitor.Text(0, kMonitorIpColumn), c.replyIp);
    }
}

TEST(DeviceListsTest, UnreportedDhcpStateKeepsTheLastOneFromInterfaceVersion2On) {
    const int kNone = -1;
    // kNone sends no DHCP attribute. From interface version 2 on, a report without one keeps the
    // last state, while a version 1 report without one empties the cell. A later value always
    // wins, and any nonzero value reads "enable", e.g. 5.
    const struct {
        uint16_t interfaceVersion;
        int first;
        int second;
        const char* text;
    } kCases[] = {
        {3, 1, kNone, "enable"},
        {3, 0, kNone, "disable"},
        {2, 1, kNone, "enable"},
        {1, 1, kNone, ""},
        {1, 0, kNone, ""},
        {3, 1, 0, "disable"},
        {1, 0, 5, "enable"},
        {3, kNone, 1, "enable"},
        // A switch never heard of before has no state to keep: the cell stays empty.
        {3, kNone, kNone, ""},
    };
    for (const bool monitored : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << (monitored ? "monitor " : "discovery ") << "v" << c.interfaceVersion
                         << " " << c.first << " " << c.second);
            auto f = Fresh();
            if (monitored) {
                f->Monitor(kMacA, "10.0.0.1");
            }
            // Two reports in order, so the second decides what stays in the cell.
            for (const int dhcp : {c.first, c.second}) {
                Bytes datagram;
                if (dhcp != kNone) {
                    // The flag is true only for interface version 1, so the attribute is encoded
                    // with the single value byte those switches send.
                    datagram.dhcp(uint16_t(dhcp), c.interfaceVersion == 1);
                }
                datagram.text(ATTR_LOCATION, "after");
                f->Report(AnsweredSwitch(kMacA, "10.0.0.1", c.interfaceVersion), datagram);
            }
            const test::FakeList& list = monitored ? f->monitor : f->discovery;
            // DHCP is column 6 on the monitor list and 5 on discovery, because the monitor list
            // has the extra status column first.
            EXPECT_EQ(list.Text(0, monitored ? 6 : 5), c.text);
            // The single value byte of interface version 1 keeps the next item in step.
            EXPECT_EQ(list.Text(0, monitored ? 7 : 6), "after");
        }
    }
}

TEST(DeviceListsTest, GroupIntervalCell) {
    // A reported 0 reads "disable", a missing attribute leaves the cell empty, and any other
    // number prints in decimal, up to 86400 here.
    const struct {
        bool reported;
        int32_t seconds;
        const char* text;
    } kCases[] = {
        {true, 300, "300"},
        {true, 0, "disable"},
        {false, 0, ""},
        {true, 86400, "86400"},
    };
    for (const bool monitored : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << monitored << " " << c.text);
            auto f = Fresh();
            if (monitored) {
                f->Monitor(kMacA, "10.0.0.1");
            }
            Bytes datagram;
            if (c.reported) {
                datagram.groupInterval(c.seconds);
            }
            // Discover on a MAC that is already monitored updates the monitor row, so one call
            // covers both lists.
            f->Discover(kMacA, "10.0.0.1", datagram);
            EXPECT_EQ(monitored ? f->monitor.Text(0, kMonitorGroupIntervalColumn)
                                : f->discovery.Text(0, kDiscoveryGroupIntervalColumn),
                      c.text);
        }
    }
}

TEST(DeviceListsTest, FullDiscoveryTableDropsNewSwitchesOnly) {
    auto f = Fresh();
    // Fills discovery to kMaxDevices, which the box text and the later checks show is 256.
    for (int i = 0; i < kMaxDevices; ++i) {
        f->Discover(MacOf(i), IpOf(i));
    }
    ASSERT_EQ(f->discovery.RowCount(), kMaxDevices);
    // Row 4's selection must survive every case, refused or not.
    SelectOnly(f->discovery, {4});

    enum Handler { Report, DhcpRefreshFailed, BareReply };
    // A new MAC is refused on all three paths, and the failed DHCP refresh shows its own wording.
    // MACs already listed, at rows 255 and 254, are still updated without a box.
    const struct {
        const char* name;
        Handler handler;
        std::string mac;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"report", Report, MacOf(999), {kFullBox}},
        {"failed DHCP refresh",
         DhcpRefreshFailed,
         MacOf(999),
         {"Error [error] Add fail, out of 256 devices"}},
        {"bare reply", BareReply, MacOf(999), {kFullBox}},
        {"report from a listed switch", Report, MacOf(255), {}},
        {"bare reply from a listed switch", BareReply, MacOf(254), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared across cases, so only the captured boxes are reset and the row
        // changes of earlier cases remain.
        f->boxes.shown.clear();
        DeviceEntry record = AnsweredSwitch(c.mac, "10.9.9.9");
        const Bytes datagram = Bytes().text(ATTR_PRODUCT_NAME, c.name);
        switch (c.handler) {
        case Report:
            f->Report(record, datagram);
            break;
        case DhcpRefreshFailed:
            // OnDhcpRefreshFailed takes a record that is already decoded, so the attributes are
            // decoded into it here.
            DecodeAttributes(datagram.data.data(), datagram.data.size(), record);
            f->lists.OnDhcpRefreshFailed(record);
            break;
        case BareReply:
            f->lists.RecordBareReply(record, kBareReplyOtherProtocol);
            break;
        }
        EXPECT_EQ(Shown(f->boxes), c.boxes);
        EXPECT_EQ(f->discovery.RowCount(), kMaxDevices);
        EXPECT_EQ(f->DiscoveryRowOf(MacOf(999)), -1);
        EXPECT_EQ(f->discovery.SelectedRows(), std::vector<int>{4});
    }
    // Row 255 holds MacOf(255), whose report in the fourth case rewrote its address and product
    // name.
    EXPECT_EQ(f->discovery.Text(255, 1), "10.9.9.9");
    EXPECT_EQ(f->discovery.Text(255, 3), "report from a listed switch");
}

TEST(DeviceListsTest, MonitorListTakesNo257thSwitch) {
    // With 255 monitored, only the first of two selected switches fits, and the second is refused
    // with one box and stays on discovery. With 256 monitored, each selected switch is refused
    // with its own box.
    const struct {
        const char* name;
        int monitoredBefore;
        std::vector<int> selected;
        bool doubleClick;
        std::vector<std::string> discoveryAfter;
        size_t boxes;
    } kCases[] = {
        {"add one to a full list", 256, {0}, false, {kMacA, kMacB}, 1},
        {"double click into a full list", 256, {1}, true, {kMacA, kMacB}, 1},
        {"add two where one fits", 255, {0, 1}, false, {kMacB}, 1},
        {"add two into a full list", 256, {0, 1}, false, {kMacA, kMacB}, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        for (int i = 0; i < c.monitoredBefore; ++i) {
            f->Monitor(MacOf(i), IpOf(i));
        }
        f->Discover(kMacA, "10.0.0.1");
        f->Discover(kMacB, "10.0.0.2");
        for (const int row : c.selected) {
            f->discovery.SetSelected(row, true);
        }
        if (c.doubleClick) {
            f->gestures.OnDiscoveryDoubleClick();
        } else {
            f->gestures.AddSelectedToMonitor();
        }
        // Builds c.boxes copies of the full-table text.
        EXPECT_EQ(Shown(f->boxes), std::vector<std::string>(c.boxes, kFullBox));
        EXPECT_EQ(f->monitor.RowCount(), kMaxDevices);
        EXPECT_EQ(ColumnTexts(f->discovery, kDiscoveryMacColumn), c.discoveryAfter);
        // The first discovery slot holds the first remaining row's MAC, so the table stays packed
        // after a partial move.
        EXPECT_EQ(FieldText(f->tables.discoveryTable[0].macText), c.discoveryAfter[0]);
    }
}

TEST(DeviceListsTest, BareReplyKeepsOnlyAddressesAndVersions) {
    // The firmware state the slot ends with follows the reason: 100 for not configurable, 0 for
    // the other protocol.
    const struct {
        const char* name;
        int reason;
        const char* mac;
        const char* ip;
        bool monitored;
        uint16_t firmwareState;
    } kCases[] = {
        {"not configurable, monitored", kBareReplyNotConfigurable, kMacA, "10.0.0.1", true, 100},
        {"other protocol, monitored", kBareReplyOtherProtocol, kMacA, "10.0.0.1", true, 0},
        {"not configurable, discovered", kBareReplyNotConfigurable, kMacB, "10.0.0.2", false, 100},
        // Bare replies are not matched to monitored switches by MAC.
        {"monitored MAC, new address", kBareReplyOtherProtocol, kMacA, "10.0.0.9", false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        f->Monitor(kMacA, "10.0.0.1");
        // A's monitor row and B's discovery row are first filled with every attribute, so the
        // checks show what the bare reply blanks.
        f->Report(AnsweredSwitch(kMacA, "10.0.0.1"),
                  FullReport().address(ATTR_IP_ADDRESS, "10.0.0.1"));
        f->Discover(kMacB, "10.0.0.2", FullReport().address(ATTR_IP_ADDRESS, "10.0.0.2"));

        DeviceEntry record = AnsweredSwitch(c.mac, c.ip);
        // The version cell takes its protocol digit from the record, so the expected text differs
        // by reason.
        record.protocolVersion = c.reason == kBareReplyOtherProtocol ? 1 : 2;
        f->lists.RecordBareReply(record, c.reason);

        const std::string version = c.reason == kBareReplyOtherProtocol ? "1.001.003" : "2.001.003";
        if (c.monitored) {
            // Only IP, MAC and version survive; every other cell, including the status cell, is
            // emptied.
            EXPECT_THAT(Cells(f->monitor, 0),
                        ElementsAre("", c.ip, c.mac, version, "", "", "", "", "", "", "", ""));
            EXPECT_EQ(f->tables.monitorTable[0].firmwareState, c.firmwareState);
            EXPECT_EQ(f->discovery.RowCount(), 1);
        } else {
            // In the last case the bare reply at a new address becomes a new discovery row, and
            // A's monitor row keeps its product name.
            const int row = f->DiscoveryRowOf(c.mac);
            ASSERT_GE(row, 0);
            EXPECT_THAT(Cells(f->discovery, row),
                        ElementsAre(c.mac, c.ip, version, "", "", "", "", "", "", "", ""));
            EXPECT_EQ(f->tables.discoveryTable[row].firmwareState, c.firmwareState);
            EXPECT_EQ(f->monitor.Text(0, 4), "Edge-8 Switch");
        }
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

TEST(DeviceListsTest, FailedDhcpRefreshOverwritesTheDhcpStateAndLeavesThePendingTarget) {
    auto f = Fresh();
    f->Monitor(kMacA, "10.0.0.1");
    f->Report(AnsweredSwitch(kMacA, "10.0.0.1"), Bytes().dhcp(1));
    // Monitor column 6 holds DHCP and starts as "enable" from the first report.
    ASSERT_EQ(f->monitor.Text(0, 6), "enable");
    f->protocol.SetPendingSetMac(kMacA);
    f->protocol.SetPendingSetIp(Ip("10.0.0.1"));

    DeviceEntry record = AnsweredSwitch(kMacA, "10.0.0.1", 3, CMD_SET_UNICAST_REPLY);
    const Bytes datagram = Bytes().text(ATTR_SYSTEM_NAME, "refreshed");
    DecodeAttributes(datagram.data.data(), datagram.data.size(), record);
    // The row is rewritten from the record: the DHCP state becomes kDhcpStateNotReported, which
    // empties the cell, while the name decoded from the datagram is shown.
    f->lists.OnDhcpRefreshFailed(record);

    EXPECT_EQ(f->monitor.Text(0, 6), "");
    EXPECT_EQ(f->monitor.Text(0, 5), "refreshed");
    EXPECT_EQ(f->tables.monitorTable[0].dhcpState, kDhcpStateNotReported);
    // Both the pending MAC and the pending IP still match, so a failed refresh leaves the set
    // target pending.
    EXPECT_TRUE(f->protocol.IsPendingSetReply(kMacA, 0));
    EXPECT_TRUE(f->protocol.IsPendingSetReply("", Ip("10.0.0.1")));
    EXPECT_THAT(Shown(f->boxes), IsEmpty());
}

TEST(DeviceListsTest, MonitorRowUpdateRenumbersEveryRowsItemData) {
    auto f = Fresh();
    f->Monitor(kMacA, "10.0.0.1");
    f->Monitor(kMacB, "10.0.0.2");
    f->Monitor(kMacC, "10.0.0.3");
    // Sorted by the operator, which leaves stale item data behind.
    f->lists.MonitorRows().Reorder({1, 2, 0});
    for (int row = 0; row < 3; ++row) {
        // Adding 7 to every row's item data makes any row that the next update fails to renumber
        // show up.
        f->lists.MonitorRows().SetItemData(row, f->lists.MonitorRows().ItemData(row) + 7);
    }
    // A report on one switch must renumber every row to its index, not only the reported one.
    f->Report(AnsweredSwitch(kMacA, "10.0.0.1"));
    EXPECT_THAT(ColumnTexts(f->monitor, kMonitorIpColumn),
                ElementsAre("10.0.0.2", "10.0.0.3", "10.0.0.1"));
    EXPECT_THAT(ItemData(f->lists.MonitorRows()), ElementsAre(0, 1, 2));
}

TEST(DeviceListsTest, ReportRestoresTheSelectionOfBothLists) {
    // -1 means nothing selected in that list. In the sorted view order B, C, A, row 2 is A, and
    // kMacD is discovery row 1.
    const struct {
        const char* name;
        int monitorSelected;
        int discoverySelected;
        const char* mac;
        const char* ip;
    } kCases[] = {
        {"rewritten monitor row", 2, -1, kMacA, "10.0.0.1"},
        {"other monitor row", 1, -1, kMacA, "10.0.0.1"},
        {"rewritten discovery row", -1, 1, kMacD, "10.0.1.4"},
        {"both lists", 0, 0, kMacB, "10.0.0.2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        f->Monitor(kMacA, "10.0.0.1");
        f->Monitor(kMacB, "10.0.0.2");
        f->Monitor(kMacC, "10.0.0.3");
        // Sorted by the operator: B, C, A.
        f->lists.MonitorRows().Reorder({1, 2, 0});
        f->Discover("00a0b1c2d3f0", "10.0.1.3");
        f->Discover(kMacD, "10.0.1.4");
        if (c.monitorSelected >= 0) {
            f->monitor.SetSelected(c.monitorSelected, true);
        }
        if (c.discoverySelected >= 0) {
            f->discovery.SetSelected(c.discoverySelected, true);
        }
        // Selection comes back by row in both lists whether or not the reported switch's row was
        // the selected one, and the operator's sort order stays.
        f->Report(AnsweredSwitch(c.mac, c.ip));
        EXPECT_EQ(f->monitor.FirstSelectedRow(), c.monitorSelected);
        EXPECT_EQ(f->discovery.FirstSelectedRow(), c.discoverySelected);
        EXPECT_THAT(ColumnTexts(f->monitor, kMonitorIpColumn),
                    ElementsAre("10.0.0.2", "10.0.0.3", "10.0.0.1"));
    }
}

TEST(DeviceListsTest, AnAppendedSwitchGetsARowAtTheEnd) {
    const struct {
        const char* name;
        bool monitor;
        int rowState;
    } kCases[] = {
        {"monitor, shown", true, 1},
        {"monitor, not alive", true, 2},
        {"discovery, shown", false, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = Fresh();
        DeviceEntry entry = AnsweredSwitch(kMacB, "10.0.0.2");
        entry.rowState = c.rowState;
        // A not-alive row, state 2, carries icon 1, matching
        // ReportFromAMonitoredSwitchRewritesItsRow.
        entry.statusIcon = c.rowState == 2 ? 1 : -1;
        if (c.monitor) {
            f->Monitor(kMacA, "10.0.0.1");
            // AppendMonitor returns the new row's index, 1 after one existing row, and shows the
            // slot's statusIcon as its image.
            EXPECT_EQ(f->lists.AppendMonitor(RecordOf(entry)), 1);
            EXPECT_THAT(ColumnTexts(f->monitor, kMonitorIpColumn),
                        ElementsAre("10.0.0.1", "10.0.0.2"));
            EXPECT_THAT(Images(f->monitor), ElementsAre(-1, entry.statusIcon));
            EXPECT_THAT(ItemData(f->lists.MonitorRows()), ElementsAre(0, 1));
        } else {
            f->Discover(kMacA, "10.0.0.1");
            EXPECT_EQ(f->lists.AppendDiscovery(RecordOf(entry)), 1);
            EXPECT_THAT(ColumnTexts(f->discovery, 1), ElementsAre("10.0.0.1", "10.0.0.2"));
            EXPECT_THAT(ColumnTexts(f->discovery, kDiscoveryMacColumn), ElementsAre(kMacA, kMacB));
        }
        EXPECT_THAT(f->monitor.Faults(), IsEmpty());
        EXPECT_THAT(f->discovery.Faults(), IsEmpty());
    }
}

// The lock must be free whenever a list view or a message box is called: a box runs a
// nested event loop, and the poll thread must not wait behind a list update.
bool LockIsFree(std::mutex& lock) {
    // The lock is tried from another thread because this test thread may be the holder, and
    // try_lock by the owning thread is undefined for std::mutex; get() waits for the answer.
    return std::async(std::launch::async,
                      [&lock] {
                          if (!lock.try_lock()) {
                              return false;
                          }
                          lock.unlock();
                          return true;
                      })
        .get();
}

// Counts the changes a view is told of, and those told while the monitor lock is held.
class LockProbe : public ListContentObserver {
public:
    explicit LockProbe(std::mutex& lock) : lock_(lock) {}
    // Both the before and after halves of every change are probed, so a lock held across either
    // half is counted.
    void RowsInserting(int, int) override { Probe(); }
    void RowsInserted() override { Probe(); }
    void RowsRemoving(int, int) override { Probe(); }
    void RowsRemoved() override { Probe(); }
    void RowsReordering() override { Probe(); }
    void RowsReordered(const std::vector<int>&) override { Probe(); }
    void ContentResetting() override { Probe(); }
    void ContentReset() override { Probe(); }
    void CellsChanged(int, int, int) override { Probe(); }
    // Notifications during which another thread could not take the lock.
    int heldCalls = 0;
    // All notifications; the test requires at least one, so an observer that never fires cannot
    // pass.
    int calls = 0;

private:
    void Probe() {
        ++calls;
        heldCalls += LockIsFree(lock_) ? 0 : 1;
    }
    std::mutex& lock_;
};

TEST(DeviceListsTest, MonitorLockIsFreeWhileListsAndBoxesAreUsed) {
    auto f = Fresh();
    LockProbe monitor(f->tables.monitorLock);
    DeviceLists& lists = f->lists;
    lists.MonitorRows().AddObserver(&monitor);
    int heldBoxes = 0;
    // Runs while each box is open and counts the boxes shown with the monitor lock held.
    f->boxes.whileOpen = [&](const Notice&) {
        heldBoxes += LockIsFree(f->tables.monitorLock) ? 0 : 1;
    };

    for (const auto& [mac, ip] : {std::pair{kMacA, "10.0.0.1"}, std::pair{kMacB, "10.0.0.2"},
                                  std::pair{kMacC, "10.0.0.2"}}) {
        DeviceEntry record = AnsweredSwitch(mac, ip);
        // Reports without attributes go straight to OnDeviceReport, so A, B and C become discovery
        // rows 0, 1 and 2.
        lists.OnDeviceReport(record);
    }
    // After A has moved, B is row 0.
    f->discovery.SetSelected(0, true);
    f->gestures.AddSelectedToMonitor(); // moves A
    f->discovery.SetSelected(0, true);
    f->gestures.OnDiscoveryDoubleClick(); // B shares its address with C
    // A is the pending target, so its set reply brings up the confirmation box while the lock is
    // probed.
    f->protocol.SetPendingSetMac(kMacA);
    DeviceEntry reply = AnsweredSwitch(kMacA, "10.0.0.1", 3, CMD_SET_UNICAST_REPLY);
    lists.OnDeviceReport(reply);
    DeviceEntry bare = AnsweredSwitch(kMacA, "10.0.0.1");
    lists.RecordBareReply(bare, kBareReplyNotConfigurable);
    // Detached here because the probe, declared after the fixture, is destroyed first.
    lists.MonitorRows().RemoveObserver(&monitor);

    EXPECT_THAT(Shown(f->boxes), ElementsAre(kDuplicateBox, kSetBox));
    EXPECT_GT(monitor.calls, 0);
    EXPECT_EQ(monitor.heldCalls, 0);
    EXPECT_EQ(heldBoxes, 0);
}

TEST(DeviceListsTest, ARewrittenMonitorRowKeepsItsSelectionAndItsPlace) {
    auto f = Fresh();
    f->Monitor(kMacA, "10.0.0.1");
    f->Monitor(kMacB, "10.0.0.2");
    // Both rows are selected before the confirmation box opens during A's row update.
    SelectOnly(f->monitor, {0, 1});
    f->protocol.SetPendingSetMac(kMacA);
    std::vector<int> selectedWhileOpen;
    // Captures the selection while the box is open, so the test shows it is restored before the
    // box runs, not after.
    f->boxes.whileOpen = [&](const Notice&) { selectedWhileOpen = f->monitor.SelectedRows(); };
    f->Report(AnsweredSwitch(kMacA, "10.0.0.1", 3, CMD_SET_UNICAST_REPLY),
              Bytes().text(ATTR_SYSTEM_NAME, "renamed"));
    EXPECT_THAT(Shown(f->boxes), ElementsAre(kSetBox));
    EXPECT_EQ(f->monitor.Text(0, 5), "renamed");
    EXPECT_EQ(selectedWhileOpen, (std::vector<int>{0, 1}));
    EXPECT_EQ(f->monitor.SelectedRows(), (std::vector<int>{0, 1}));
    // Rewriting row 0 also leaves every row's item data equal to its index.
    EXPECT_EQ(f->lists.MonitorRows().ItemData(0), 0);
    EXPECT_EQ(f->lists.MonitorRows().ItemData(1), 1);
}

TEST(DeviceListsTest, ReplyHandledWhileTheSetSuccessfulBoxIsOpen) {
    auto f = Fresh();
    f->Monitor(kMacA, "10.0.0.1");
    f->protocol.SetPendingSetMac(kMacA);
    int nested = 0;
    // hold keeps boxes open until CloseAll, so the nested report runs while the first box is still
    // showing.
    f->boxes.hold = true;
    f->boxes.whileOpen = [&](const Notice&) {
        // Only the first box sends the nested reply, which stops any recursion.
        if (nested++ == 0) {
            f->Report(AnsweredSwitch(kMacA, "10.0.0.1", 3, CMD_SET_UNICAST_REPLY),
                      Bytes().text(ATTR_SYSTEM_NAME, "second"));
        }
    };
    f->Report(AnsweredSwitch(kMacA, "10.0.0.1", 3, CMD_SET_UNICAST_REPLY),
              Bytes().text(ATTR_SYSTEM_NAME, "first"));
    f->boxes.CloseAll();

    // One box only: the first confirmation cleared the pending target before its box opened, so
    // the nested reply confirmed nothing.
    EXPECT_THAT(Shown(f->boxes), ElementsAre(kSetBox));
    EXPECT_EQ(f->monitor.RowCount(), 1);
    // The nested report, handled last, rewrote the same single row instead of adding one.
    EXPECT_EQ(f->monitor.Text(0, 5), "second");
}

TEST(DeviceListsTest, ReportHandledWhileAnAddFailBoxIsOpenFindsAPackedTable) {
    auto f = Fresh();
    f->Discover(kMacA, "10.0.0.1");
    f->Discover(kMacB, "10.0.0.2");
    f->Discover(kMacC, "10.0.0.3");
    f->Monitor("00a0b1c2d3ff", "10.0.0.2");
    SelectOnly(f->discovery, {0, 1, 2});
    // The box shows once the button's handler has returned, as the window shows notices.
    f->boxes.hold = true;
    // D is discovered while the duplicate box is open.
    f->boxes.whileOpen = [&](const Notice&) { f->Discover(kMacD, "10.0.0.4"); };

    f->gestures.AddSelectedToMonitor();
    f->boxes.CloseAll();

    EXPECT_THAT(Shown(f->boxes), ElementsAre(kDuplicateBox));
    // D lands in slot 1, straight after B, so the move packed the table before the box opened.
    EXPECT_THAT(ColumnTexts(f->discovery, kDiscoveryMacColumn), ElementsAre(kMacB, kMacD));
    EXPECT_EQ(FieldText(f->tables.discoveryTable[0].macText), kMacB);
    EXPECT_EQ(FieldText(f->tables.discoveryTable[1].macText), kMacD);
    EXPECT_TRUE(IsFree(f->tables.discoveryTable[2]));
    EXPECT_THAT(ColumnTexts(f->monitor, kMonitorMacColumn),
                ElementsAre("00a0b1c2d3ff", kMacA, kMacC));
}

} // namespace
} // namespace nelumo::test
