/*
 * Tests MainListSorting, which sorts the Discovery or Monitor rows when a column header is
 * clicked, and MainListSortKey, which maps a list's column to a sort key or to none. The fixture
 * enters three switches per list in an order that is not sorted. One direction flag, shared by
 * both lists, flips on every click, even on a column that has no key and sorts nothing. The sort
 * column reads 0 where only keyless columns were clicked. The tables behind the lists keep their
 * insertion order throughout.
 */
#include "ListsFixture.h"

#include "monitoring/MainListSorting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace nelumo::listtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct SortingFixture : ListsFixture {
    // Entered as .2, .10, .3 in each list; kMonitorAsEntered and kDiscoveryAsEntered repeat that
    // order.
    SortingFixture() {
        // Byte order of the address texts: .10 < .2 < .3.
        Monitor("00a0b1c2d3e2", "10.0.0.2");
        Monitor("00a0b1c2d3e1", "10.0.0.10");
        Monitor("00a0b1c2d3e3", "10.0.0.3");
        Discover("00a0b1c2d3f2", "10.0.1.2");
        Discover("00a0b1c2d3f1", "10.0.1.10");
        Discover("00a0b1c2d3f3", "10.0.1.3");
    }
    // Member initializers run before the constructor body, so sorting is built while both lists
    // are still empty.
    MainListSorting sorting{lists.DiscoveryRows(), lists.MonitorRows()};
};

// On a fresh fixture the first click sorts descending (ascending 0) and the next one ascending.
TEST(MainListSortingTest, EveryClickReversesTheSharedDirection) {
    const std::vector<std::string> kMonitorAsEntered = {"10.0.0.2", "10.0.0.10", "10.0.0.3"};
    const std::vector<std::string> kMonitorDown = {"10.0.0.3", "10.0.0.2", "10.0.0.10"};
    const std::vector<std::string> kMonitorUp = {"10.0.0.10", "10.0.0.2", "10.0.0.3"};
    const std::vector<std::string> kDiscoveryAsEntered = {"10.0.1.2", "10.0.1.10", "10.0.1.3"};
    const std::vector<std::string> kDiscoveryUp = {"10.0.1.10", "10.0.1.2", "10.0.1.3"};
    struct Step {
        MainList list;
        int column;
        std::vector<std::string> monitorRows;
        std::vector<std::string> discoveryRows;
        // 0 for descending, 1 for ascending, as SortAscending returns it.
        int32_t ascending;
        int sortColumn;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"first click descending, second ascending",
         {{MainList::Monitor, 1, kMonitorDown, kDiscoveryAsEntered, 0, 1},
          {MainList::Monitor, 1, kMonitorUp, kDiscoveryAsEntered, 1, 1}}},
        {"a click on the other list in between",
         {{MainList::Monitor, 1, kMonitorDown, kDiscoveryAsEntered, 0, 1},
          {MainList::Discovery, 1, kMonitorDown, kDiscoveryUp, 1, 1},
          {MainList::Monitor, 1, kMonitorDown, kDiscoveryUp, 0, 1}}},
        {"Group Interval sorts nothing but reverses",
         {{MainList::Monitor, 11, kMonitorAsEntered, kDiscoveryAsEntered, 0, 0},
          {MainList::Discovery, 10, kMonitorAsEntered, kDiscoveryAsEntered, 1, 0},
          {MainList::Monitor, 11, kMonitorAsEntered, kDiscoveryAsEntered, 0, 0},
          {MainList::Monitor, 1, kMonitorUp, kDiscoveryAsEntered, 1, 1}}},
    };
    // Monitor, then Discovery, then Monitor: descending, ascending, descending. The flag is
    // shared, so the second Monitor click does not continue from its own last direction.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<SortingFixture>();
        for (const Step& step : c.steps) {
            f->sorting.OnColumnClick(step.list, step.column);
            // Group Interval columns (11 on Monitor, 10 on Discovery) leave both lists as entered.
            // The fourth step then sorts ascending because three flips left the flag at 0.
            EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(step.monitorRows));
            EXPECT_THAT(ColumnTexts(f->discovery, 1), ElementsAreArray(step.discoveryRows));
            EXPECT_EQ(f->sorting.SortAscending(), step.ascending);
            EXPECT_EQ(f->sorting.SortColumn(), step.sortColumn);
        }
        // The tables keep their order.
        EXPECT_THAT(f->MonitorTableIps(), ElementsAreArray(kMonitorAsEntered));
    }
}

// Discovery columns 0 and 9 use text, while 10 and -1 have no key. On Monitor, column 0 uses the
// image, 1 and 10 use text, and 11 and 12 have no key.
TEST(MainListSortingTest, SortKeysOfTheColumns) {
    const struct {
        MainList list;
        int column;
        std::optional<SortKey> key;
    } kCases[] = {
        {MainList::Discovery, 0, SortKey::Text}, {MainList::Discovery, 9, SortKey::Text},
        {MainList::Discovery, 10, std::nullopt}, {MainList::Discovery, -1, std::nullopt},
        {MainList::Monitor, 0, SortKey::Image},  {MainList::Monitor, 1, SortKey::Text},
        {MainList::Monitor, 10, SortKey::Text},  {MainList::Monitor, 11, std::nullopt},
        {MainList::Monitor, 12, std::nullopt},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(MainListSortKey(c.list, c.column), c.key)
            << (c.list == MainList::Monitor ? "monitor " : "discovery ") << c.column;
    }
}

TEST(MainListSortingTest, StatusAscendingPutsRowsWithoutAnIconFirst) {
    auto f = std::make_unique<SortingFixture>();
    DeviceEntry notAlive = Switch("00a0b1c2d3e4", "10.0.0.4");
    notAlive.statusIcon = 1;
    f->Monitor(notAlive);
    f->lists.EditMonitor(0, [](SwitchRecord& held) { held.statusIcon = 1; }); // 10.0.0.2 too

    // Descending by image puts the 1 rows first, keeping their entry order (.2, .4). The -1 rows
    // (.10, .3) follow.
    f->sorting.OnColumnClick(MainList::Monitor, 0);
    EXPECT_THAT(Images(f->monitor), ElementsAre(1, 1, -1, -1));
    f->sorting.OnColumnClick(MainList::Monitor, 0);
    // Ascending then starts from that order, and the stable sort keeps .10 before .3 and .2 before
    // .4.
    EXPECT_THAT(Images(f->monitor), ElementsAre(-1, -1, 1, 1));
    EXPECT_THAT(f->MonitorRowIps(), ElementsAre("10.0.0.10", "10.0.0.3", "10.0.0.2", "10.0.0.4"));
}

} // namespace
} // namespace nelumo::listtest
