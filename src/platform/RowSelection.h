#pragma once

#include <vector>

namespace nelumo {

// The selected rows of a list as the operator left them; the selection follows its rows when
// rows are inserted, removed or put in a new order.
class RowSelection {
public:
    virtual ~RowSelection() = default;
    // Selected rows in ascending row order.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual void SetSelected(int row, bool selected) = 0;

    int FirstSelectedRow() const {
        const std::vector<int> rows = SelectedRows();
        return rows.empty() ? -1 : rows.front();
    }
};

// The operator's selections in the window's two main lists: only the window has them.
struct ListSelections {
    RowSelection& discovery;
    RowSelection& monitor;
};

} // namespace nelumo
