/*
 * Keeps a list view in memory for tests. Its columns and rows are public vectors that tests can
 * inspect or set directly, and its row index rules match those of FakeListView.cpp.
 */
#pragma once

#include "platform/ListView.h"

#include <string>
#include <vector>

namespace nelumo::test {

// An in-memory list view for tests, with the same out-of-range rules as the real one.
class FakeListView : public ListView {
public:
    struct Column {
        std::string header;
        int width;
        ColumnAlignment alignment;
    };
    // A row that has not been set shows no image (-1), holds item data 0 and is unselected.
    struct Row {
        std::vector<std::string> texts;
        int image = -1;
        intptr_t itemData = 0;
        bool selected = false;
    };

    void InsertColumn(int column, const std::string& header, int width,
                      ColumnAlignment alignment) override;
    int ColumnCount() const override { return static_cast<int>(columns.size()); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    int InsertRow(int index, const std::string& text, int image, intptr_t itemData) override;
    void DeleteRow(int row) override;
    void DeleteAllRows() override { rows.clear(); }
    std::string Text(int row, int column) const override;
    void SetText(int row, int column, const std::string& text) override;
    int Image(int row) const override { return Valid(row) ? rows[size_t(row)].image : -1; }
    void SetImage(int row, int image) override;
    intptr_t ItemData(int row) const override;
    void SetItemData(int row, intptr_t itemData) override;
    void ReorderRows(const std::vector<int>& order) override;
    std::vector<int> SelectedRows() const override;
    void SetSelected(int row, bool selected) override;

    std::vector<Column> columns;
    std::vector<Row> rows;

private:
    // Every row access goes through this bounds check, which accepts indexes 0 through RowCount()
    // - 1.
    bool Valid(int row) const { return row >= 0 && row < RowCount(); }
};

} // namespace nelumo::test
