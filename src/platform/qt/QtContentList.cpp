/*
 * Adapts a tree view to RowSelection and to reading what it shows. Show keeps a pointer to the
 * content and builds a fresh model over it. Before Show, the rows, texts and images read as 0,
 * empty and -1.
 */
#include "platform/qt/QtContentList.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace nelumo {

void QtContentList::Show(const ListContent& content) {
    content_ = &content;
    // Assigning model_ destroys the previous model, and its destructor stops it observing its
    // content.
    model_ = std::make_unique<QtContentModel>(content);
    model_->ShowIn(view_);
}

int QtContentList::RowCount() const {
    return content_ != nullptr ? content_->RowCount() : 0;
}

std::string QtContentList::Text(int row, int column) const {
    return content_ != nullptr ? content_->Text(row, column) : std::string();
}

int QtContentList::Image(int row) const {
    return content_ != nullptr ? content_->Image(row) : -1;
}

std::vector<int> QtContentList::SelectedRows() const {
    std::vector<int> rows;
    if (view_->selectionModel() == nullptr) {
        return rows;
    }
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // Sorted to keep RowSelection's ascending order, whatever order the selection model reports.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtContentList::SetSelected(int row, bool selected) {
    // Calls made before Show, and rows outside the content, do nothing.
    if (model_ == nullptr || view_->selectionModel() == nullptr || row < 0 ||
        row >= RowCount()) {
        return;
    }
    const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                       QItemSelectionModel::Rows;
    view_->selectionModel()->select(model_->index(row, 0), flags);
}

} // namespace nelumo
