#pragma once

#include "devices/DeviceRows.h"
#include "monitoring/ListSort.h"

#include <cstdint>
#include <optional>

namespace nelumo {

// What a column of a main list sorts by; nothing for "Group Interval" and for columns the
// list does not have.
std::optional<SortKey> MainListSortKey(MainList list, int column);

// Column-header clicks on the Discovery List (1000) and the Monitor List (1003). Both lists
// share one direction, which every click reverses before sorting: the first sort is
// descending, and a click on one list reverses the direction the other list uses next.
class MainListSorting {
public:
    MainListSorting(DeviceRows& discoveryRows, DeviceRows& monitorRows);

    void OnColumnClick(MainList list, int column);

    // 1 ascending, 0 descending; the direction of the last click.
    int32_t SortAscending() const { return mainSortAscending_; }
    // The column of the last sort of either list.
    int SortColumn() const { return mainSortColumn_; }

private:
    DeviceRows& discoveryRows_;
    DeviceRows& monitorRows_;
    int32_t mainSortAscending_ = 1;
    int mainSortColumn_ = 0;
};

} // namespace nelumo
