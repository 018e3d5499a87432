/*
 * Keeps an in-memory list of rows, each holding one text per column, an image, item data and a
 * selection flag. Inserts with an out-of-range index append, while reads and writes of a missing
 * row are ignored or return defaults.
 */
#include "support/FakeListView.h"

namespace nelumo::test {

void FakeListView::InsertColumn(int column, const std::string& header, int width,
                                ColumnAlignment alignment) {
    // A negative or too large column index appends the column at the end.
    if (column < 0 || column > ColumnCount())
        column = ColumnCount();
    columns.insert(columns.begin() + column, Column{header, width, alignment});
    // Each existing row gains an empty cell at the same position, so every row keeps one text per
    // column.
    for (Row& row : rows)
        row.texts.insert(row.texts.begin() + column, std::string());
}

int FakeListView::InsertRow(int index, const std::string& text, int image, intptr_t itemData) {
    if (index < 0 || index > RowCount())
        index = RowCount();
    Row row;
    // A row inserted before any column exists still gets one cell to hold its text.
    row.texts.assign(columns.empty() ? 1 : columns.size(), std::string());
    row.texts[0] = text;
    row.image = image;
    row.itemData = itemData;
    rows.insert(rows.begin() + index, row);
    // Returns the index actually used: with 4 rows, InsertRow(-1, ...) appends and returns 4.
    return index;
}

void FakeListView::DeleteRow(int row) {
    if (Valid(row))
        rows.erase(rows.begin() + row);
}

std::string FakeListView::Text(int row, int column) const {
    // A missing row or cell reads as an empty string.
    if (!Valid(row) || column < 0 || size_t(column) >= rows[size_t(row)].texts.size())
        return {};
    return rows[size_t(row)].texts[size_t(column)];
}

void FakeListView::SetText(int row, int column, const std::string& text) {
    if (Valid(row) && column >= 0 && size_t(column) < rows[size_t(row)].texts.size())
        rows[size_t(row)].texts[size_t(column)] = text;
}

void FakeListView::SetImage(int row, int image) {
    if (Valid(row))
        rows[size_t(row)].image = image;
}

intptr_t FakeListView::ItemData(int row) const {
    return Valid(row) ? rows[size_t(row)].itemData : 0;
}

void FakeListView::SetItemData(int row, intptr_t itemData) {
    if (Valid(row))
        rows[size_t(row)].itemData = itemData;
}

void FakeListView::ReorderRows(const std::vector<int>& order) {
    // An order of the wrong length is ignored. Otherwise order[i] gives the old index of the row
    // that moves to i.
    if (order.size() != rows.size())
        return;
    std::vector<Row> reordered;
    for (int from : order)
        reordered.push_back(rows[size_t(from)]);
    rows = std::move(reordered);
}

std::vector<int> FakeListView::SelectedRows() const {
    std::vector<int> selected;
    for (int row = 0; row < RowCount(); ++row)
        if (rows[size_t(row)].selected)
            selected.push_back(row);
    return selected;
}

void FakeListView::SetSelected(int row, bool selected) {
    if (Valid(row))
        rows[size_t(row)].selected = selected;
}

} // namespace nelumo::test
