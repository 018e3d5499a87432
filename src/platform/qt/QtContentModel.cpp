/*
 * Presents a ListContent to a Qt view while observing it. The constructor registers the model as
 * an observer and the destructor removes it. Each pair of notifications (inserting/inserted,
 * removing/removed, reordering/reordered, resetting/reset) becomes the matching begin/end call of
 * the model, so the content must send them in pairs around each change. Cells are read from the
 * content on every data call. After ShowIn attaches a view, a column change also resizes the
 * header sections.
 */
#include "platform/qt/QtContentModel.h"

namespace nelumo {

QtContentModel::QtContentModel(const ListContent& content, QObject* parent)
    : QAbstractTableModel(parent), content_(content) {
    content_.AddObserver(this);
}

QtContentModel::~QtContentModel() {
    content_.RemoveObserver(this);
}

// view_ and header_ are set only here. Until then ColumnsChanged only resets the model, and
// headerData gives no size hint.
void QtContentModel::ShowIn(QTreeView* view) {
    view->setModel(this);
    SetUpReportView(view);
    view_ = view;
    header_ = view->header();
    ColumnsChanged();
}

// The whole model is reset because the columns themselves changed; each section then takes the
// width the content gives it.
void QtContentModel::ColumnsChanged() {
    beginResetModel();
    endResetModel();
    if (view_ == nullptr) {
        return;
    }
    for (int column = 0; column < content_.ColumnCount(); ++column) {
        view_->header()->resizeSection(column, content_.Column(column).width);
    }
}

int QtContentModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : content_.RowCount();
}

int QtContentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : content_.ColumnCount();
}

QVariant QtContentModel::data(const QModelIndex& index, int role) const {
    // A row or column beyond the content's current counts gives an empty value.
    if (!index.isValid() || index.row() >= content_.RowCount() ||
        index.column() >= content_.ColumnCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(content_.Text(index.row(), index.column()));
    case Qt::DecorationRole: {
        // Only column 0 shows an image, and an image number outside images_ shows none.
        const int image = index.column() == 0 ? content_.Image(index.row()) : -1;
        if (image >= 0 && size_t(image) < images_.size()) {
            return images_[size_t(image)];
        }
        return {};
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAlignment(content_.Column(index.column()).alignment));
    default:
        return {};
    }
}

QVariant QtContentModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= content_.ColumnCount()) {
        return {};
    }
    const ListColumn column = content_.Column(section);
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(column.header);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(QtAlignment(column.alignment));
    }
    // The width comes from the column and the height from headerHeight_ measuring the header.
    if (role == Qt::SizeHintRole && header_ != nullptr) {
        return QSize(column.width, headerHeight_.Of(header_));
    }
    return {};
}

// Qt ranges are inclusive: inserting 3 rows at 5 announces rows 5 to 7.
void QtContentModel::RowsInserting(int first, int count) {
    beginInsertRows({}, first, first + count - 1);
}

void QtContentModel::RowsInserted() {
    endInsertRows();
}

void QtContentModel::RowsRemoving(int first, int count) {
    beginRemoveRows({}, first, first + count - 1);
}

void QtContentModel::RowsRemoved() {
    endRemoveRows();
}

// Persistent indexes are captured before the content moves its rows, because RowsReordered needs
// their old rows.
void QtContentModel::RowsReordering() {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    reorderedIndexes_ = persistentIndexList();
}

// order[to] is the old row that ends at position to, and newRowOf is its inverse. Example: order
// {2,0,1} gives newRowOf {1,2,0}, so old row 2 becomes row 0.
void QtContentModel::RowsReordered(const std::vector<int>& order) {
    // Persistent indexes (the selection among them) follow their rows.
    std::vector<int> newRowOf(order.size());
    for (size_t to = 0; to < order.size(); ++to) {
        newRowOf[size_t(order[to])] = int(to);
    }
    QModelIndexList after;
    for (const QModelIndex& index : reorderedIndexes_) {
        // An index whose row lies outside the order becomes invalid instead of reading past the
        // end of newRowOf.
        const bool known = index.row() >= 0 && size_t(index.row()) < newRowOf.size();
        after.push_back(known ? this->index(newRowOf[size_t(index.row())], index.column())
                              : QModelIndex());
    }
    changePersistentIndexList(reorderedIndexes_, after);
    // Cleared so that a later reorder never maps indexes left over from this one.
    reorderedIndexes_.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QtContentModel::ContentResetting() {
    beginResetModel();
}

void QtContentModel::ContentReset() {
    endResetModel();
}

// Only the named columns of this one row are reported as changed.
void QtContentModel::CellsChanged(int row, int firstColumn, int lastColumn) {
    Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn));
}

} // namespace nelumo
