/*
 * Serves a list view from a vector of rows, each naming a table slot, and reads cell text and
 * image from the DeviceTable on every request. Each structural change notifies observers both
 * before and after it. Rewritten reports only the ranges of cells whose text or image changed.
 */
#include "devices/DeviceRows.h"

#include "devices/DeviceColumns.h"

#include <algorithm>

namespace nelumo {

DeviceRows::DeviceRows(MainList list, const DeviceTable& table, const EcfSettings& settings)
    : list_(list), table_(table), settings_(settings) {}

int DeviceRows::ColumnCount() const {
    const int all =
        list_ == MainList::Discovery ? int(kDiscoveryColumns.size()) : int(kMonitorColumns.size());
    // The Group Interval column is last in both lists, so dropping it leaves 10 Discovery or 11
    // Monitor columns.
    return HasGroupIntervalColumn(settings_) ? all : all - 1;
}

ListColumn DeviceRows::Column(int column) const {
    if (column < 0 || column >= ColumnCount()) {
        return {};
    }
    const ColumnLayout& layout = list_ == MainList::Discovery ? kDiscoveryColumns[size_t(column)]
                                                              : kMonitorColumns[size_t(column)];
    return {layout.header, layout.width, layout.alignment};
}

std::string DeviceRows::CellText(const SwitchRecord& record, int column) const {
    if (column < 0 || column >= ColumnCount()) {
        return {};
    }
    return list_ == MainList::Discovery ? DiscoveryCellText(record, column)
                                        : MonitorCellText(record, column);
}

std::string DeviceRows::Text(int row, int column) const {
    // The slot is read from the table at call time, so the text follows the slot's current record.
    return Valid(row) ? CellText(table_[rows_[size_t(row)].slot], column) : std::string();
}

int DeviceRows::Image(int row) const {
    if (!Valid(row) || list_ == MainList::Discovery) {
        return kStatusIconNone;
    }
    return table_[rows_[size_t(row)].slot].statusIcon;
}

int DeviceRows::SlotOf(int row) const {
    return Valid(row) ? rows_[size_t(row)].slot : -1;
}

int DeviceRows::RowOf(int slot) const {
    // This is a linear search, since a sort can put any slot at any row.
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [slot](const Row& row) { return row.slot == slot; });
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

intptr_t DeviceRows::ItemData(int row) const {
    return Valid(row) ? rows_[size_t(row)].itemData : 0;
}

void DeviceRows::SetItemData(int row, intptr_t itemData) {
    // Item data is never shown: no view needs to hear of it.
    if (Valid(row)) {
        rows_[size_t(row)].itemData = itemData;
    }
}

void DeviceRows::NumberItemData() {
    for (size_t row = 0; row < rows_.size(); ++row) {
        rows_[row].itemData = intptr_t(row);
    }
}

int DeviceRows::Insert(int row, int slot, intptr_t itemData) {
    // A row past the end is appended and a negative one goes first: with 3 rows, Insert(7, ...)
    // lands at row 3.
    row = std::clamp(row, 0, RowCount());
    Notify([row](ListContentObserver& observer) { observer.RowsInserting(row, 1); });
    rows_.insert(rows_.begin() + row, Row{slot, itemData});
    Notify([](ListContentObserver& observer) { observer.RowsInserted(); });
    return row;
}

void DeviceRows::Rewritten(int row, const SwitchRecord& before) {
    // Without a window (the command line's watcher) no one is told, so nothing is compared.
    if (!Valid(row) || !Observed()) {
        return;
    }
    const SwitchRecord& now = table_[rows_[size_t(row)].slot];
    // Runs of neighbouring changed cells are told together; an unchanged cell is not drawn
    // again, which keeps a storm of reports cheap.
    const int columns = ColumnCount();
    int column = 0;
    while (column < columns) {
        // The image lives only in the Monitor List's column 0, so a changed image redraws that
        // cell even when its text is unchanged.
        const bool imageChanged =
            column == 0 && list_ == MainList::Monitor && before.statusIcon != now.statusIcon;
        if (!imageChanged && CellText(before, column) == CellText(now, column)) {
            ++column;
            continue;
        }
        int last = column;
        // The run grows over following cells whose text differs: with cells 2, 3 and 5 changed,
        // observers hear (row, 2, 3) and then (row, 5, 5).
        while (last + 1 < columns && CellText(before, last + 1) != CellText(now, last + 1)) {
            ++last;
        }
        Notify([row, column, last](ListContentObserver& observer) {
            observer.CellsChanged(row, column, last);
        });
        column = last + 1;
    }
}

void DeviceRows::Remove(int row) {
    if (!Valid(row)) {
        return;
    }
    // Observers hear of the removal before the vector changes, so a view can still read the old
    // row.
    Notify([row](ListContentObserver& observer) { observer.RowsRemoving(row, 1); });
    rows_.erase(rows_.begin() + row);
    Notify([](ListContentObserver& observer) { observer.RowsRemoved(); });
}

void DeviceRows::SlotsRemoved(std::span<const int> slots) {
    // From the last row up, so that the rows still to go keep their index.
    for (int row = RowCount() - 1; row >= 0; --row) {
        if (std::find(slots.begin(), slots.end(), rows_[size_t(row)].slot) != slots.end()) {
            Remove(row);
        }
    }
    // Each remaining row's slot drops by the number of removed slots below it: removing {1, 3}
    // turns slot 4 into 2 and slot 2 into 1.
    for (Row& row : rows_) {
        row.slot -= int(std::count_if(slots.begin(), slots.end(),
                                      [&row](int removed) { return removed < row.slot; }));
    }
}

void DeviceRows::Clear() {
    Notify([](ListContentObserver& observer) { observer.ContentResetting(); });
    rows_.clear();
    Notify([](ListContentObserver& observer) { observer.ContentReset(); });
}

void DeviceRows::Reorder(const std::vector<int>& order) {
    // An order of the wrong length changes nothing and tells no one.
    if (order.size() != rows_.size()) {
        return;
    }
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    for (const int from : order) {
        // Row i takes the old row at order[i]: order {2, 0, 1} puts old row 2 first.
        reordered.push_back(rows_[size_t(from)]);
    }
    Notify([](ListContentObserver& observer) { observer.RowsReordering(); });
    rows_ = std::move(reordered);
    Notify([&order](ListContentObserver& observer) { observer.RowsReordered(order); });
}

} // namespace nelumo
