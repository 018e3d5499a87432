/*
 * Tests adding a switch to the Monitor List by typed address and deleting selected switches.
 * EditingFixture::AddItem replays the window's "Add item" flow. It checks CanAdd once, then runs
 * each typed value through CheckTypedAddress, posting a notice and moving on for each refusal. The
 * first accepted address goes to AddTypedAddress, whose outcome notice, if any, is posted.
 * Deletion goes through ListGestures on the monitor selection. Tests compare list rows, table
 * slots and the posted box texts.
 */
#include "ListsFixture.h"

#include "monitoring/ListSort.h"
#include "monitoring/MonitorListEditing.h"
#include "texts/OutcomeNotices.h"
#include "window/ListGestures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace nelumo::listtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The expected box texts as Shown renders them; the leading space of kInvalidBox is part of the
// match.
const std::string kInvalidBox = " Error [error] Invalid IP address.";
const std::string kDuplicateBox =
    "Error [error] Duplicate IP address in Monitor List or Discovery List.";
const std::string kFullBox = "Error [error] Maximum of 256 devices reached.";

struct EditingFixture : ListsFixture {
    // editing and gestures both act on the fixture's lists, so their changes show in the same rows
    // and tables.
    MonitorListEditing editing{lists};
    // "Delete item", the window's gesture on the Monitor List's selection.
    ListGestures gestures{lists, discovery, monitor, boxes};

    // "Add item" as the window runs it: each typed address is one "Apply" of the Remote IP
    // dialog, nothing is Cancel; a refusal keeps the dialog open for the next; the outcomes
    // told in the window's words. Returns how often the dialog opened.
    int AddItem(const std::vector<std::optional<uint32_t>>& typed) {
        // When the list is full, no dialog opens and 0 is returned.
        if (auto room = editing.CanAdd(); !room) {
            boxes.Post(CheckNotice(room.error()));
            return 0;
        }
        // nullopt stands for Cancel: the dialog closes and 1 is returned.
        for (const std::optional<uint32_t>& address : typed) {
            if (!address)
                return 1;
            // A refused address posts its notice and the loop moves on to the next typed value.
            if (auto checked = MonitorListEditing::CheckTypedAddress(*address); !checked) {
                boxes.Post(CheckNotice(checked.error()));
                continue;
            }
            // After the first address that passes the check, AddItem returns 1 whatever the
            // outcome. A duplicate is refused here, not by CheckTypedAddress, and it ends the
            // dialog.
            if (const std::optional<Notice> notice = NoticeOf(editing.AddTypedAddress(*address))) {
                boxes.Post(*notice);
            }
            return 1;
        }
        return 1;
    }
};

TEST(MonitorListEditingTest, AddItem) {
    const struct {
        const char* name;
        std::vector<std::optional<uint32_t>> answers;
        std::vector<std::string> rows;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"a new address becomes the last row", {Ip("10.0.0.5")}, {"10.0.0.1", "10.0.0.5"}, {}},
        {"refused addresses keep the dialog open",
         {0, Ip("127.0.0.1"), Ip("10.0.0.0"), Ip("10.255.255.255"), Ip("224.0.0.1"),
          Ip("10.0.0.5")},
         {"10.0.0.1", "10.0.0.5"},
         {kInvalidBox, kInvalidBox, kInvalidBox, kInvalidBox, kInvalidBox}},
        {"Cancel", {std::nullopt}, {"10.0.0.1"}, {}},
        {"refused, then Cancel", {Ip("0.0.0.9"), std::nullopt}, {"10.0.0.1"}, {kInvalidBox}},
        {"already monitored", {Ip("10.0.0.1")}, {"10.0.0.1"}, {kDuplicateBox}},
        {"only in the Discovery List", {Ip("10.0.0.7")}, {"10.0.0.1"}, {kDuplicateBox}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<EditingFixture>();
        f->Monitor("00a0b1c2d3e4", "10.0.0.1");
        f->Discover("00a0b1c2d3e7", "10.0.0.7");
        // The list is never full here, so every case opens the dialog once.
        EXPECT_EQ(f->AddItem(c.answers), 1);
        EXPECT_THAT(Shown(f->boxes), ElementsAreArray(c.boxes));
        EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(c.rows));
        EXPECT_THAT(f->MonitorTableIps(), ElementsAreArray(c.rows));
        // The slot just past the expected rows must be free, so nothing was written beyond them.
        EXPECT_TRUE(IsFree(f->tables.monitorTable[int(c.rows.size())]));
        // The Discovery List is untouched, even when its own address was typed.
        EXPECT_EQ(f->discovery.RowCount(), 1);
    }
}

TEST(MonitorListEditingTest, HandAddedSwitchIsKnownOnlyByItsAddress) {
    auto f = std::make_unique<EditingFixture>();
    f->AddItem({Ip("192.168.1.20")});

    ASSERT_EQ(f->monitor.RowCount(), 1);
    EXPECT_THAT(f->monitor.Cells(0), ElementsAre("", "192.168.1.20", "", "0.000.000", "", "",
                                                 "disable", "", "", "", "", "disable"));
    EXPECT_EQ(f->monitor.Image(0), -1);
    // The entry, byte for byte: the tag, the address text, the address and no status image.
    uint8_t expected[340] = {};
    const uint8_t tag[] = {0xA0, 0x65, 0x81, 0x01}; // 25257376
    std::memcpy(expected + 0, tag, 4);
    std::memcpy(expected + 149, "192.168.1.20", 12);
    const uint8_t address[] = {0x14, 0x01, 0xA8, 0xC0};
    std::memcpy(expected + 272, address, 4);
    std::memset(expected + 304, 0xFF, 4);
    // EntryOf turns the held record into a DeviceEntry for the byte comparison.
    const DeviceEntry held = EntryOf(f->tables.monitorTable[0]);
    EXPECT_EQ(std::memcmp(&held, expected, sizeof expected), 0);
}

TEST(MonitorListEditingTest, TheListTakes256Switches) {
    auto f = std::make_unique<EditingFixture>();
    for (int i = 0; i < 255; ++i) {
        f->Monitor("", "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1));
    }
    EXPECT_EQ(f->AddItem({Ip("192.168.1.20")}), 1);
    EXPECT_EQ(f->monitor.RowCount(), 256);
    EXPECT_EQ(f->monitor.Text(255, kMonitorIpColumn), "192.168.1.20");
    EXPECT_EQ(FieldText(f->tables.monitorTable[255].ipText), "192.168.1.20");

    // With 256 switches, CanAdd fails, so only the full box is posted and no row is added.
    EXPECT_EQ(f->AddItem({Ip("192.168.1.21")}), 0); // no dialog the second time
    EXPECT_THAT(Shown(f->boxes), ElementsAre(kFullBox));
    EXPECT_EQ(f->monitor.RowCount(), 256);
}

TEST(MonitorListEditingTest, DeleteItem) {
    // Entered in the order .1 to .6; shown sorted by MAC: .4 .6 .2 .5 .1 .3.
    const char* kMacs[] = {"00a0b1c2d305", "00a0b1c2d303", "00a0b1c2d306",
                           "00a0b1c2d301", "00a0b1c2d304", "00a0b1c2d302"};
    const std::vector<std::string> kRows = {"10.0.0.4", "10.0.0.6", "10.0.0.2",
                                            "10.0.0.5", "10.0.0.1", "10.0.0.3"};
    const std::vector<std::string> kTable = {"10.0.0.1", "10.0.0.2", "10.0.0.3",
                                             "10.0.0.4", "10.0.0.5", "10.0.0.6"};
    // The question "Delete entry?" is the window's (MonitorWindowTest); here what the
    // confirmed removal does.
    const struct {
        const char* name;
        std::initializer_list<int> selected;
        std::vector<std::string> rows;
        std::vector<std::string> table;
    } kCases[] = {
        {"three rows of a sorted list",
         {0, 2, 5},
         {"10.0.0.6", "10.0.0.5", "10.0.0.1"},
         {"10.0.0.1", "10.0.0.5", "10.0.0.6"}},
        {"every row", {0, 1, 2, 3, 4, 5}, {}, {}},
        {"nothing selected", {}, kRows, kTable},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<EditingFixture>();
        for (int i = 0; i < 6; ++i) {
            f->Monitor(kMacs[i], "10.0.0." + std::to_string(i + 1));
        }
        // Ascending by MAC, the suffixes 301 to 306 belong to .4, .6, .2, .5, .1, .3, which gives
        // kRows.
        SortListByColumn(f->lists.MonitorRows(), kMonitorMacColumn, SortKey::Text, true);
        ASSERT_THAT(f->MonitorRowIps(), ElementsAreArray(kRows));
        // In the first case rows 0, 2 and 5 are .4, .2 and .3. The remaining rows keep their shown
        // order, while the table keeps slot order .1, .5, .6.
        f->SelectOnly(f->monitor, c.selected);

        // HasMonitorSelection is true exactly when at least one row is selected.
        EXPECT_EQ(f->gestures.HasMonitorSelection(), c.selected.size() > 0);
        f->gestures.DeleteSelected();

        // DeleteSelected posts no box in any case, including when nothing is selected.
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
        EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(c.rows));
        EXPECT_THAT(f->MonitorTableIps(), ElementsAreArray(c.table));
        for (size_t slot = 0; slot < c.table.size(); ++slot) {
            // Each entry keeps its whole record, not only its address.
            const SwitchRecord& entry = f->tables.monitorTable[int(slot)];
            EXPECT_EQ(FieldText(entry.macText), kMacs[entry.ipAddress - Ip("10.0.0.1")]);
        }
        // Every slot after the remaining entries must be free again.
        for (size_t slot = c.table.size(); slot < 6; ++slot) {
            EXPECT_TRUE(IsFree(f->tables.monitorTable[int(slot)]));
        }
    }
}

} // namespace
} // namespace nelumo::listtest
