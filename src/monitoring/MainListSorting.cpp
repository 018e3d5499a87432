/*
 * Maps a clicked column of either main list to its sort key and sorts that list's rows. One
 * direction flag, shared by both lists, is flipped on every click.
 */
#include "monitoring/MainListSorting.h"

#include "devices/DeviceColumns.h"

namespace nelumo {

std::optional<SortKey> MainListSortKey(MainList list, int column) {
    if (list == MainList::Discovery) {
        // Discovery columns before the group-interval column sort by text. That column, the ones
        // after it and negative columns do not sort.
        if (column >= 0 && column < kDiscoveryGroupIntervalColumn) {
            return SortKey::Text;
        }
        return std::nullopt;
    }
    // The monitor status column sorts by image. Only the columns between it and the group-interval
    // column sort by text.
    if (column == kMonitorStatusColumn) {
        return SortKey::Image;
    }
    if (column > kMonitorStatusColumn && column < kMonitorGroupIntervalColumn) {
        return SortKey::Text;
    }
    return std::nullopt;
}

MainListSorting::MainListSorting(DeviceRows& discoveryRows, DeviceRows& monitorRows)
    : discoveryRows_(discoveryRows), monitorRows_(monitorRows) {}

void MainListSorting::OnColumnClick(MainList list, int column) {
    // The flag flips before the key is checked, so even a click on a column that does not sort
    // reverses the next sort's direction.
    mainSortAscending_ = mainSortAscending_ == 1 ? 0 : 1;
    const std::optional<SortKey> key = MainListSortKey(list, column);
    if (!key) {
        return;
    }
    // The column is recorded only when a sort actually runs.
    mainSortColumn_ = column;
    DeviceRows& rows = list == MainList::Discovery ? discoveryRows_ : monitorRows_;
    SortListByColumn(rows, column, *key, mainSortAscending_ == 1);
}

} // namespace nelumo
