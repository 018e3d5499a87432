/*
 * Holds a list's rows in memory as a Qt table model and offers them through the index-based calls
 * of QtListView. Each change to the rows or columns is wrapped in the model's begin/end calls or
 * followed by dataChanged, so the attached view and its selection stay in step. QtListView checks
 * and clamps indexes before calling the model, and the model assumes valid positions. Each row
 * holds texts for the columns, an image number and item data.
 */
#include "platform/qt/QtListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include <algorithm>

namespace nelumo {

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows.size() ||
        size_t(index.column()) >= columns.size())
        return {};
    const Row& row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A row can hold fewer texts than there are columns; a missing cell shows as empty.
        if (size_t(index.column()) < row.texts.size())
            return QString::fromStdString(row.texts[size_t(index.column())]);
        return QString();
    case Qt::DecorationRole:
        // An image shows only in column 0, and only for an image number inside images.
        if (index.column() == 0 && row.image >= 0 && size_t(row.image) < images.size())
            return images[size_t(row.image)];
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAlignment(columns[size_t(index.column())].alignment));
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns[size_t(section)].header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(QtAlignment(columns[size_t(section)].alignment));
    if (role == Qt::SizeHintRole && header != nullptr)
        return QSize(columns[size_t(section)].width, headerHeight_.Of(header));
    return {};
}

// Every row gains an empty text at the same place, clamped to the row's own length. Example: a row
// with one text gets its new text at 1 when a column is inserted at 2.
void ListModel::InsertColumn(int column, Column c) {
    beginInsertColumns({}, column, column);
    columns.insert(columns.begin() + column, std::move(c));
    for (Row& row : rows)
        row.texts.insert(row.texts.begin() + std::min<size_t>(size_t(column), row.texts.size()),
                         std::string());
    endInsertColumns();
}

// The index must already be valid; QtListView::InsertRow clamps it first.
int ListModel::InsertRow(int index, Row row) {
    beginInsertRows({}, index, index);
    rows.insert(rows.begin() + index, std::move(row));
    endInsertRows();
    return index;
}

void ListModel::RemoveRow(int row) {
    beginRemoveRows({}, row, row);
    rows.erase(rows.begin() + row);
    endRemoveRows();
}

void ListModel::Reset() {
    beginResetModel();
    rows.clear();
    endResetModel();
}

void ListModel::CellChanged(int row, int column) {
    QModelIndex cell = index(row, column);
    Q_EMIT dataChanged(cell, cell);
}

// The header is stored so that headerData can measure its height for size hints.
QtListView::QtListView(QTreeView* view) : view_(view) {
    view_->setModel(&model_);
    SetUpReportView(view_);
    model_.header = view_->header();
}

void QtListView::SetImageList(std::vector<QIcon> images) {
    model_.images = std::move(images);
}

void QtListView::InsertColumn(int column, const std::string& header, int width,
                              ColumnAlignment alignment) {
    // Any position is clamped, so -1 inserts first and anything past the end appends.
    column = std::clamp(column, 0, ColumnCount());
    model_.InsertColumn(column, {QString::fromStdString(header), width, alignment});
    view_->header()->resizeSection(column, width);
}

int QtListView::ColumnCount() const {
    return static_cast<int>(model_.columns.size());
}

int QtListView::RowCount() const {
    return static_cast<int>(model_.rows.size());
}

int QtListView::InsertRow(int index, const std::string& text, int image, intptr_t itemData) {
    // Any index outside 0..RowCount appends the row; the caller gets back the row actually used.
    if (index < 0 || index > RowCount())
        index = RowCount();
    ListModel::Row row;
    // A row always gets at least one text, even with no columns, so texts[0] exists. With 3
    // columns a row gets 3 texts, the first holding the given text.
    row.texts.assign(std::max<size_t>(1, model_.columns.size()), std::string());
    row.texts[0] = text;
    row.image = image;
    row.itemData = itemData;
    return model_.InsertRow(index, std::move(row));
}

void QtListView::DeleteRow(int row) {
    if (Valid(row))
        model_.RemoveRow(row);
}

void QtListView::DeleteAllRows() {
    model_.Reset();
}

std::string QtListView::Text(int row, int column) const {
    // An invalid row or a negative column gives empty text.
    if (!Valid(row) || column < 0)
        return {};
    const auto& texts = model_.rows[size_t(row)].texts;
    return size_t(column) < texts.size() ? texts[size_t(column)] : std::string();
}

void QtListView::SetText(int row, int column, const std::string& text) {
    if (!Valid(row) || column < 0)
        return;
    auto& texts = model_.rows[size_t(row)].texts;
    // SetText never adds texts; a column beyond the row's texts is ignored.
    if (size_t(column) >= texts.size())
        return;
    // Unchanged text emits no dataChanged, so the view does not repaint for nothing.
    if (texts[size_t(column)] == text)
        return;
    texts[size_t(column)] = text;
    model_.CellChanged(row, column);
}

int QtListView::Image(int row) const {
    return Valid(row) ? model_.rows[size_t(row)].image : -1;
}

void QtListView::SetImage(int row, int image) {
    // Same as for text: an unchanged image causes no repaint, and column 0 is the cell that shows
    // the image.
    if (!Valid(row) || model_.rows[size_t(row)].image == image)
        return;
    model_.rows[size_t(row)].image = image;
    model_.CellChanged(row, 0);
}

intptr_t QtListView::ItemData(int row) const {
    // An invalid row reads as item data 0.
    return Valid(row) ? model_.rows[size_t(row)].itemData : 0;
}

void QtListView::SetItemData(int row, intptr_t itemData) {
    // Item data is never shown, so changing it needs no repaint.
    if (Valid(row))
        model_.rows[size_t(row)].itemData = itemData;
}

std::vector<int> QtListView::SelectedRows() const {
    std::vector<int> rows;
    if (!view_->selectionModel())
        return rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted so callers get the rows in ascending order, as RowSelection promises.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtListView::SetSelected(int row, bool selected) {
    // An invalid row, or a view without a selection model, does nothing.
    if (!Valid(row) || !view_->selectionModel())
        return;
    auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                 QItemSelectionModel::Rows;
    view_->selectionModel()->select(model_.index(row, 0), flags);
}

} // namespace nelumo

namespace nelumo {

// order holds each current row once, and order[to] is the row moved to position to.
void ListModel::Reorder(const std::vector<int>& order) {
    // Persistent indexes (the selection among them) follow their rows.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes must be captured before the rows move, because the mapping below
    // needs their old rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(order.size());
    for (size_t to = 0; to < order.size(); ++to)
        newRowOf[size_t(order[to])] = int(to);
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRowOf[size_t(index.row())], index.column()));
    std::vector<Row> reordered;
    reordered.reserve(rows.size());
    // The rows are moved into a new vector in the new order, which then replaces the old one.
    for (int from : order)
        reordered.push_back(std::move(rows[size_t(from)]));
    rows = std::move(reordered);
    // Persistent indexes are updated after the rows are in place and before layoutChanged tells
    // the view.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QtListView::ReorderRows(const std::vector<int>& order) {
    // An order whose length differs from the row count is ignored.
    if (order.size() != size_t(RowCount()))
        return;
    model_.Reorder(order);
}

} // namespace nelumo
