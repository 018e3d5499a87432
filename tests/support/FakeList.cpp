/*
 * Presents a ListContent to tests the way a view would. Show registers the fake as the content's
 * observer and sizes a selection vector to the content's rows. Every "-ing" notification opens a
 * change through Begin and records its range, and the matching "-ed" notification closes it
 * through End and applies the range to the selection. Unpaired, nested or out-of-range
 * notifications are recorded as faults instead of failing at once, so a test can check them all
 * through Faults afterwards.
 */
#include "support/FakeList.h"

#include <cstring>

namespace nelumo::test {

// Unregisters from the content so that it no longer notifies a destroyed observer.
FakeList::~FakeList() {
    if (content_ != nullptr) {
        content_->RemoveObserver(this);
    }
}

// Switching to another content detaches from the old one first. The selection starts with every
// row unselected.
void FakeList::Show(const ListContent& content) {
    if (content_ != nullptr) {
        content_->RemoveObserver(this);
    }
    content_ = &content;
    content.AddObserver(this);
    selected_.assign(size_t(content.RowCount()), false);
}

int FakeList::RowCount() const {
    return content_ != nullptr ? content_->RowCount() : 0;
}

int FakeList::ColumnCount() const {
    return content_ != nullptr ? content_->ColumnCount() : 0;
}

std::string FakeList::Text(int row, int column) const {
    return content_ != nullptr ? content_->Text(row, column) : std::string();
}

// Without content there is no image, which is reported as -1.
int FakeList::Image(int row) const {
    return content_ != nullptr ? content_->Image(row) : -1;
}

std::vector<std::string> FakeList::Cells(int row) const {
    std::vector<std::string> cells;
    // An out-of-range row gives no cells, rather than a row of empty texts.
    if (row < 0 || row >= RowCount()) {
        return cells;
    }
    for (int column = 0; column < ColumnCount(); ++column) {
        cells.push_back(Text(row, column));
    }
    return cells;
}

bool FakeList::Selected(int row) const {
    // Rows outside the selection vector count as unselected.
    return row >= 0 && size_t(row) < selected_.size() && selected_[size_t(row)];
}

std::vector<int> FakeList::SelectedRows() const {
    std::vector<int> rows;
    for (size_t row = 0; row < selected_.size(); ++row) {
        if (selected_[row]) {
            rows.push_back(int(row));
        }
    }
    return rows;
}

void FakeList::SetSelected(int row, bool selected) {
    if (row >= 0 && size_t(row) < selected_.size()) {
        selected_[size_t(row)] = selected;
    }
}

void FakeList::Begin(const char* change) {
    // A change that starts while another is still open is recorded, and the new change then
    // becomes the open one.
    if (pending_ != nullptr) {
        faults_.push_back(std::string(change) + " told during " + pending_);
    }
    pending_ = change;
}

void FakeList::End(const char* change) {
    // An end with no open change, or with a different change name, is recorded; either way nothing
    // stays open afterwards.
    if (pending_ == nullptr || std::strcmp(pending_, change) != 0) {
        faults_.push_back(std::string(change) + " ended without its start");
    }
    pending_ = nullptr;
}

void FakeList::CheckCount() {
    // Compares the content's row count with the view's, since the two drift apart when an insert
    // or removal was told wrongly.
    if (content_ != nullptr && size_t(content_->RowCount()) != selected_.size()) {
        faults_.push_back("the content has " + std::to_string(content_->RowCount()) +
                          " rows, the view " + std::to_string(selected_.size()));
    }
}

void FakeList::RowsInserting(int first, int count) {
    Begin("insert");
    // first may equal the current size, which appends: with 3 rows, first 3 and count 2 give 5
    // rows.
    if (first < 0 || count <= 0 || size_t(first) > selected_.size()) {
        faults_.push_back("insert out of range");
    }
    first_ = first;
    count_ = count;
}

void FakeList::RowsInserted() {
    End("insert");
    // The insert is applied only when its range was valid. A bad range therefore shows up again in
    // CheckCount as a count mismatch.
    if (first_ >= 0 && count_ > 0 && size_t(first_) <= selected_.size()) {
        selected_.insert(selected_.begin() + first_, size_t(count_), false);
    }
    CheckCount();
}

void FakeList::RowsRemoving(int first, int count) {
    Begin("remove");
    // The removed block must end within the rows: with 5 rows, first 3 and count 2 is the last
    // valid case.
    if (first < 0 || count <= 0 || size_t(first + count) > selected_.size()) {
        faults_.push_back("remove out of range");
    }
    first_ = first;
    count_ = count;
}

void FakeList::RowsRemoved() {
    End("remove");
    if (first_ >= 0 && count_ > 0 && size_t(first_ + count_) <= selected_.size()) {
        selected_.erase(selected_.begin() + first_, selected_.begin() + first_ + count_);
    }
    CheckCount();
}

void FakeList::RowsReordering() {
    Begin("reorder");
}

void FakeList::RowsReordered(const std::vector<int>& order) {
    End("reorder");
    // order[i] is the old index of the row that is now at i. A different length is rejected before
    // any index is used.
    if (order.size() != selected_.size()) {
        faults_.push_back("reorder of another row count");
        return;
    }
    std::vector<bool> reordered;
    for (const int from : order) {
        // For example, order {2, 0, 1} turns the selection {F, F, T} into {T, F, F}.
        reordered.push_back(selected_[size_t(from)]);
    }
    selected_ = std::move(reordered);
}

void FakeList::ContentResetting() {
    Begin("reset");
}

void FakeList::ContentReset() {
    End("reset");
    // After a reset every row is unselected, sized to the content's new row count.
    selected_.assign(size_t(RowCount()), false);
}

void FakeList::CellsChanged(int row, int firstColumn, int lastColumn) {
    // Cell changes are not paired. They are faults only while another change is open or when they
    // point outside the rows and columns.
    if (pending_ != nullptr) {
        faults_.push_back(std::string("cells changed during ") + pending_);
    }
    if (row < 0 || row >= RowCount() || firstColumn < 0 || lastColumn < firstColumn ||
        lastColumn >= ColumnCount()) {
        faults_.push_back("cells changed out of range");
    }
}

} // namespace nelumo::test
