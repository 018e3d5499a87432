#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace nelumo {

enum class ColumnAlignment { Left, Centre, Right };

// One column of a report-style list: its header, width in pixels and alignment.
struct ListColumn {
    std::string header;
    int width = 0;
    ColumnAlignment alignment = ColumnAlignment::Left;
};

// Told of every change of a list's content, so that a view shows it. Row insertions,
// removals, new orders and resets are told twice, just before and just after the change, so
// that a view can let go of what it holds for those rows first; changed cells are told after.
// A new order is given as: row i is now the row that was at order[i].
class ListContentObserver {
public:
    virtual ~ListContentObserver() = default;
    virtual void RowsInserting(int first, int count) = 0;
    virtual void RowsInserted() = 0;
    virtual void RowsRemoving(int first, int count) = 0;
    virtual void RowsRemoved() = 0;
    virtual void RowsReordering() = 0;
    virtual void RowsReordered(const std::vector<int>& order) = 0;
    virtual void ContentResetting() = 0;
    virtual void ContentReset() = 0;
    virtual void CellsChanged(int row, int firstColumn, int lastColumn) = 0;
    // The content is going away: its observer lets go of it.
    virtual void ContentGone() {}
};

// What a report-style list shows, read on demand: rows of text cells, each row with an image
// index (-1 none) shown in column 0. The content lives elsewhere (a device table); a view
// reads it when it paints and hears of each change through its observers.
class ListContent {
public:
    ListContent() = default;
    ListContent(const ListContent&) = delete;
    ListContent& operator=(const ListContent&) = delete;
    virtual ~ListContent() {
        for (ListContentObserver* observer : std::vector(observers_)) {
            observer->ContentGone();
        }
    }
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual ListColumn Column(int column) const = 0;
    // "" outside the rows and columns.
    virtual std::string Text(int row, int column) const = 0;
    virtual int Image(int row) const = 0;

    // Views observe a content they only read: observing changes nothing the content shows.
    void AddObserver(ListContentObserver* observer) const { observers_.push_back(observer); }
    void RemoveObserver(ListContentObserver* observer) const {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                         observers_.end());
    }

protected:
    // Whether any view shows the content: without one, working out what changed is wasted.
    bool Observed() const { return !observers_.empty(); }
    template <typename Call> void Notify(const Call& call) const {
        for (ListContentObserver* observer : observers_) {
            call(*observer);
        }
    }

private:
    mutable std::vector<ListContentObserver*> observers_;
};

} // namespace nelumo
