#pragma once

#include "platform/ListContent.h"
#include "platform/qt/ReportView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTreeView>

#include <vector>

namespace nelumo {

// A list's content as a Qt model: cells are read from the content when the view paints them,
// and each change the content tells becomes the model's signal, so the selection and the
// current row follow their rows.
class QtContentModel : public QAbstractTableModel, private ListContentObserver {
    Q_OBJECT
public:
    explicit QtContentModel(const ListContent& content, QObject* parent = nullptr);
    ~QtContentModel() override;

    // Shows the content in a report-style view, with its column widths.
    void ShowIn(QTreeView* view);
    // The content's columns changed: the view shows them anew, with their widths.
    void ColumnsChanged();
    // The small images shown in column 0, indexed by a row's image.
    void SetImages(std::vector<QIcon> images) { images_ = std::move(images); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void RowsInserting(int first, int count) override;
    void RowsInserted() override;
    void RowsRemoving(int first, int count) override;
    void RowsRemoved() override;
    void RowsReordering() override;
    void RowsReordered(const std::vector<int>& order) override;
    void ContentResetting() override;
    void ContentReset() override;
    void CellsChanged(int row, int firstColumn, int lastColumn) override;

    const ListContent& content_;
    std::vector<QIcon> images_;
    QTreeView* view_ = nullptr;
    const QHeaderView* header_ = nullptr;
    HeaderHeight headerHeight_;
    QModelIndexList reorderedIndexes_;
};

} // namespace nelumo
