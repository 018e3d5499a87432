#pragma once

#include "platform/ListView.h"
#include "platform/qt/ReportView.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

#include <string>
#include <vector>

namespace nelumo {

// The rows of a report-style list. Texts are kept as the logic wrote them and turned
// into display strings only when a cell is painted, so that heavy updates stay cheap.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        int width;
        ColumnAlignment alignment;
    };
    struct Row {
        std::vector<std::string> texts;
        int image = -1;
        intptr_t itemData = 0;
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<QIcon> images;
    // The header whose height the model answers from its font and style; without one, the
    // header measures every section's text.
    const QHeaderView* header = nullptr;

    void InsertColumn(int column, Column c);
    int InsertRow(int index, Row row);
    void RemoveRow(int row);
    void Reset();
    void CellChanged(int row, int column);
    void Reorder(const std::vector<int>& order);

private:
    HeaderHeight headerHeight_;
};

// A ListView shown by a QTreeView without a tree: full-row selection, several rows
// selectable with Ctrl and Shift, selection kept visible without focus.
class QtListView : public ListView {
public:
    explicit QtListView(QTreeView* view);

    QTreeView* view() const { return view_; }
    ListModel& model() { return model_; }
    // The small images shown in column 0, indexed by a row's image.
    void SetImageList(std::vector<QIcon> images);

    void InsertColumn(int column, const std::string& header, int width,
                      ColumnAlignment alignment) override;
    int ColumnCount() const override;
    int RowCount() const override;
    int InsertRow(int index, const std::string& text, int image, intptr_t itemData) override;
    void DeleteRow(int row) override;
    void DeleteAllRows() override;
    std::string Text(int row, int column) const override;
    void SetText(int row, int column, const std::string& text) override;
    int Image(int row) const override;
    void SetImage(int row, int image) override;
    intptr_t ItemData(int row) const override;
    void SetItemData(int row, intptr_t itemData) override;
    void ReorderRows(const std::vector<int>& order) override;
    std::vector<int> SelectedRows() const override;
    void SetSelected(int row, bool selected) override;

private:
    bool Valid(int row) const { return row >= 0 && row < RowCount(); }

    QTreeView* view_;
    ListModel model_;
};

} // namespace nelumo
