#pragma once

#include "platform/ListContent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo {

// A report-style list view: rows of text cells, each row with an image index and one
// integer of item data. The device and monitoring logic drive lists only through this,
// so it runs the same against the Qt list of the program and the fake list of tests.
//
// Row indexes out of range are harmless: texts read as "", deletes and writes do nothing.
class ListView {
public:
    virtual ~ListView() = default;

    virtual void InsertColumn(int column, const std::string& header, int width,
                              ColumnAlignment alignment) = 0;
    virtual int ColumnCount() const = 0;

    virtual int RowCount() const = 0;
    // Inserts a row before index (appends when index is past the end) with the text of
    // column 0, an image index (-1 none) and item data; returns the row's index.
    virtual int InsertRow(int index, const std::string& text, int image, intptr_t itemData) = 0;
    virtual void DeleteRow(int row) = 0;
    virtual void DeleteAllRows() = 0;

    virtual std::string Text(int row, int column) const = 0;
    virtual void SetText(int row, int column, const std::string& text) = 0;
    virtual int Image(int row) const = 0;
    virtual void SetImage(int row, int image) = 0;
    virtual intptr_t ItemData(int row) const = 0;
    virtual void SetItemData(int row, intptr_t itemData) = 0;

    // Puts the rows in a new order: row i becomes the row that was at order[i] (a
    // permutation of the row indexes). Texts, images, item data and selection move along.
    virtual void ReorderRows(const std::vector<int>& order) = 0;

    // Selected rows in ascending row order.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual void SetSelected(int row, bool selected) = 0;
    int FirstSelectedRow() const {
        std::vector<int> rows = SelectedRows();
        return rows.empty() ? -1 : rows.front();
    }
};

} // namespace nelumo
