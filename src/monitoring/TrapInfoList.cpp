/*
 * Shows the trap table in the list view and applies the view's events to it. Open creates the
 * columns and one row per stored record, keeping the record's index as the row's item data.
 * OnClick uses that index to mark the record read, OnColumnClick keeps the sort state in the store
 * and sorts the rows, and ClearAll empties both the view and the table.
 */
#include "monitoring/TrapInfoList.h"

#include "monitoring/ListSort.h"
#include "protocol/FieldText.h"

#include <string>

namespace nelumo {

TrapInfoList::TrapInfoList(TrapStore& store, ListView& list) : store_(store), list_(list) {}

void TrapInfoList::Open() {
    for (size_t column = 0; column < kTrapColumns.size(); ++column) {
        list_.InsertColumn(int(column), kTrapColumns[column].header, kTrapColumns[column].width,
                           ColumnAlignment::Left);
    }
    // Every stored record: an empty event text does not end the list.
    const int count = store_.StoredCount();
    for (int index = 0; index < count; ++index) {
        const TrapRecord& record = store_.trapTable[size_t(index)];
        // Item data is the record's index in arrival order, so a row still finds its record after
        // the rows are sorted.
        const int row = list_.InsertRow(list_.RowCount(), "", record.readMark, index);
        list_.SetText(row, kTrapTimeColumn, std::string(FieldText(record.timeText)));
        list_.SetText(row, kTrapIpColumn, std::string(FieldText(record.ipText)));
        list_.SetText(row, kTrapEventColumn, std::string(FieldText(record.eventText)));
    }
}

void TrapInfoList::OnClick() {
    const int row = list_.FirstSelectedRow();
    if (row < 0) {
        return;
    }
    const intptr_t index = list_.ItemData(row);
    // The index is checked against StoredCount before the table is written; the row's image is set
    // even when it fails.
    if (index >= 0 && index < store_.StoredCount()) {
        store_.trapTable[size_t(index)].readMark = kTrapRead;
    }
    list_.SetImage(row, kTrapRead);
}

void TrapInfoList::OnColumnClick(int column) {
    // Any value other than 1 becomes 1, so the flip always leaves 0 or 1.
    store_.trapSortAscending = store_.trapSortAscending == 1 ? 0 : 1;
    if (column < kTrapStatusColumn || column > kTrapEventColumn) {
        return;
    }
    store_.trapSortColumn = column;
    SortListByColumn(list_, column, column == kTrapStatusColumn ? SortKey::Image : SortKey::Text,
                     store_.trapSortAscending == 1);
}

void TrapInfoList::ClearAll() {
    list_.DeleteAllRows();
    // The rows go first, so no row is left pointing at a zeroed record.
    store_.Clear();
}

} // namespace nelumo
