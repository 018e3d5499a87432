#include "monitoring/MainListSorting.h"

#include "devices/DeviceColumns.h"

namespace nelumo {

std::optional<SortKey> MainListSortKey(MainList list, int column) {
    if (list == MainList::Discovery) {
        if (column >= 0 && column < kDiscoveryGroupIntervalColumn) {
            return SortKey::Text;
        }
        return std::nullopt;
    }
    if (column == kMonitorStatusColumn) {
        return SortKey::Image;
    }
    if (column > kMonitorStatusColumn && column < kMonitorGroupIntervalColumn) {
        return SortKey::Text;
    }
    return std::nullopt;
}

MainListSorting::MainListSorting(ListView& discoveryList, ListView& monitorList)
    : discoveryList_(discoveryList), monitorList_(monitorList) {}

void MainListSorting::OnColumnClick(MainList list, int column) {
    mainSortAscending_ = mainSortAscending_ == 1 ? 0 : 1;
    const std::optional<SortKey> key = MainListSortKey(list, column);
    if (!key) {
        return;
    }
    mainSortColumn_ = column;
    ListView& view = list == MainList::Discovery ? discoveryList_ : monitorList_;
    SortListByColumn(view, column, *key, mainSortAscending_ == 1);
}

} // namespace nelumo
