#pragma once

#include "monitoring/TrapStore.h"
#include "platform/ListView.h"

#include <array>

namespace nelumo {

inline constexpr int kTrapStatusColumn = 0;
inline constexpr int kTrapTimeColumn = 1;
inline constexpr int kTrapIpColumn = 2;
inline constexpr int kTrapEventColumn = 3;
inline constexpr int kTrapSpareColumn = 4;

struct TrapColumn {
    const char* header;
    int width;
};
inline constexpr std::array<TrapColumn, 5> kTrapColumns{
    {{"S", 20}, {"Time", 100}, {"IP", 100}, {"Event", 800}, {" ", 30}}};

// The logic of the Trap information window's list (control 1014) over the trap table.
// The window itself (image list, OK, colours) is the toolkit's; the caller runs
// TrapStore::OnViewTrap before it opens the window and Open once the list exists.
// The sort state lives in the TrapStore, so it carries over to the next opening.
class TrapInfoList {
public:
    TrapInfoList(TrapStore& store, ListView& list);

    // Creates the five columns (all left-aligned) and one row per stored record, oldest
    // first: image readMark (0 = attention icon, -1 none), item data = record index, texts
    // of columns 1 to 3. Every stored record is listed, also those that follow a record
    // whose event text is empty.
    void Open();

    // NM_CLICK: the first selected row's record becomes read and its row loses its image;
    // the row stays selected. Nothing happens when no row is selected.
    void OnClick();

    // LVN_COLUMNCLICK: flips trapSortAscending for every column; columns 0 to 3 become
    // trapSortColumn and sort the rows (0 by image, 1 to 3 by text); column 4 does not sort.
    void OnColumnClick(int column);

    // "Clear all" (1015): every row removed, every record zeroed, trapCount 0. The
    // indicator is not touched.
    void ClearAll();

private:
    TrapStore& store_;
    ListView& list_;
};

} // namespace nelumo
