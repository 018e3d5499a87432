/*
 * Tests ListSelection, which keeps the selections of the Discovery and Monitor lists apart and,
 * after a click, reports through a callback whether the "DHCP Refresh" button should be enabled.
 * Each test builds a fresh SelectionFixture on the heap, fills both lists through ListsFixture and
 * selects rows. It then calls the change or click handlers and checks the selected rows or the
 * recorded button states. An empty button vector means the handler never touched the button.
 */
#include "ListsFixture.h"

#include "monitoring/ListSelection.h"
#include "monitoring/ListSort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace nelumo::listtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SelectionFixture : ListsFixture {
    std::vector<bool> button; // every state the "DHCP Refresh" button was set to
    // The callback appends instead of overwriting, so a test can check both how often the button
    // was set and to what.
    ListSelection selection{lists, selections, [this](bool enabled) { button.push_back(enabled); }};
};

// Takes the entry by value and returns the changed copy, so a Switch(...) result can be adjusted
// inline.
DeviceEntry WithDhcp(DeviceEntry entry, uint16_t dhcpState, uint16_t interfaceVersion) {
    entry.dhcpState = dhcpState;
    entry.interfaceVersion = interfaceVersion;
    return entry;
}

TEST(ListSelectionTest, ASelectionChangeInOneListClearsTheOther) {
    auto f = std::make_unique<SelectionFixture>();
    for (int i = 1; i <= 3; ++i) {
        f->Monitor("", "10.0.0." + std::to_string(i));
        f->Discover("00a0b1c2d3e" + std::to_string(i), "10.0.1." + std::to_string(i));
    }
    f->SelectOnly(f->monitor, {0, 2});
    f->SelectOnly(f->discovery, {0, 1});

    // A change in the Discovery List acts on the Monitor List only: the discovery selection itself
    // stays as it was, and monitor row 2 keeps its selection.
    f->selection.OnDiscoveryItemChanging();
    EXPECT_THAT(f->monitor.SelectedRows(), ElementsAre(2)); // only the first loses it
    EXPECT_THAT(f->discovery.SelectedRows(), ElementsAre(0, 1));

    // In the other direction every discovery row is deselected, and the monitor selection is left
    // as it stood after the first call.
    f->selection.OnMonitorItemChanging();
    EXPECT_THAT(f->discovery.SelectedRows(), IsEmpty());
    EXPECT_THAT(f->monitor.SelectedRows(), ElementsAre(2));
}

TEST(ListSelectionTest, DhcpRefreshFollowsTheClickedRowsSwitch) {
    // Only dhcpState 1 with interfaceVersion 3 or higher enables the button; other states (0, 2,
    // 5) or versions 1 and 2 give false.
    const struct {
        uint16_t dhcpState;
        uint16_t interfaceVersion;
        bool enabled;
    } kCases[] = {
        {1, 3, true},  {1, 4, true},  {1, 2, false}, {1, 1, false},
        {0, 3, false}, {2, 3, false}, {5, 3, false},
    };
    // The same table runs for both lists, through the monitor and discovery handlers.
    for (const bool inMonitor : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << (inMonitor ? "monitor " : "discovery ")
                                            << c.dhcpState << " " << c.interfaceVersion);
            auto f = std::make_unique<SelectionFixture>();
            // The list is sorted by MAC descending: row 1 shows the switch in slot 1.
            const char* macs[] = {"00a0b1c2d3e1", "00a0b1c2d3e2", "00a0b1c2d3e3"};
            // Only the middle switch carries the case's values; the other two get 1 and 3, which
            // would enable the button, so reading the wrong row shows up as true where false is
            // expected.
            for (int i = 0; i < 3; ++i) {
                const DeviceEntry entry =
                    i == 1 ? WithDhcp(Switch(macs[i], "10.0.0.2"), c.dhcpState, c.interfaceVersion)
                           : WithDhcp(Switch(macs[i], "10.0.0." + std::to_string(i + 1)), 1, 3);
                inMonitor ? f->Monitor(entry) : f->Discover(entry);
            }
            test::FakeList& list = inMonitor ? f->monitor : f->discovery;
            // Descending by MAC gives rows e3, e2, e1, so the selected row 1 is the switch with
            // the case's values.
            SortListByColumn(inMonitor ? f->lists.MonitorRows() : f->lists.DiscoveryRows(),
                             inMonitor ? kMonitorMacColumn : kDiscoveryMacColumn, SortKey::Text,
                             false);
            f->SelectOnly(list, {1});

            inMonitor ? f->selection.OnMonitorClick() : f->selection.OnDiscoveryClick();

            // Exactly one callback call per click, carrying the expected state.
            EXPECT_THAT(f->button, ElementsAre(c.enabled));
        }
    }
}

TEST(ListSelectionTest, WithoutExactlyOneSelectedRowTheButtonStays) {
    // 0 leaves both lists with no selection; 2 selects two rows in each. In neither case may a
    // click call the callback.
    for (const int selected : {0, 2}) {
        SCOPED_TRACE(selected);
        auto f = std::make_unique<SelectionFixture>();
        f->Monitor(WithDhcp(Switch("00a0b1c2d3e1", "10.0.0.1"), 1, 3));
        f->Monitor(WithDhcp(Switch("00a0b1c2d3e2", "10.0.0.2"), 1, 3));
        f->Discover(WithDhcp(Switch("00a0b1c2d3f1", "10.0.1.1"), 1, 3));
        f->Discover(WithDhcp(Switch("00a0b1c2d3f2", "10.0.1.2"), 1, 3));
        if (selected == 2) {
            f->SelectOnly(f->monitor, {0, 1});
            f->SelectOnly(f->discovery, {0, 1});
        }

        f->selection.OnMonitorClick();
        f->selection.OnDiscoveryClick();

        EXPECT_THAT(f->button, IsEmpty());
    }
}

} // namespace
} // namespace nelumo::listtest
