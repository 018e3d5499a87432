#pragma once

#include "devices/DeviceTable.h"
#include "platform/ListContent.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nelumo {

enum class MainList { Discovery, Monitor };

// The rows of one main list, the Discovery List (control 1000) or the Monitor List (control
// 1003): which table slot each row shows, in the order shown, and each row's item data (what
// a sort compares rows by). The cells are read from the slot whenever a view asks, in the
// columns of the list (the Group Interval column only with the group feature on), so a row
// never holds a copy of its switch. Runs on the main window's thread.
class DeviceRows : public ListContent {
public:
    DeviceRows(MainList list, const DeviceTable& table, const EcfSettings& settings);

    MainList List() const { return list_; }

    int RowCount() const override { return int(rows_.size()); }
    int ColumnCount() const override;
    ListColumn Column(int column) const override;
    std::string Text(int row, int column) const override;
    // The Monitor List's status image; the Discovery List shows none.
    int Image(int row) const override;

    // The slot a row shows, -1 for no row; the row that shows a slot, -1 for none.
    int SlotOf(int row) const;
    int RowOf(int slot) const;
    intptr_t ItemData(int row) const;
    void SetItemData(int row, intptr_t itemData);
    // Every row's item data becomes its row index.
    void NumberItemData();

    // A row for a slot, inserted before `row` (appended past the end).
    int Insert(int row, int slot, intptr_t itemData);
    // The slot of a row was rewritten; `before` is what it held. Only the cells whose text or
    // image changed are told.
    void Rewritten(int row, const SwitchRecord& before);
    void Remove(int row);
    // The table took these slots out and moved the rest up: their rows go, and the rows behind
    // follow their slots.
    void SlotsRemoved(std::span<const int> slots);
    void Clear();
    // Row i becomes the row that was at order[i] (a permutation of the rows).
    void Reorder(const std::vector<int>& order);

    // The text of a cell of this list for a record: what Text shows for the row of its slot.
    std::string CellText(const SwitchRecord& record, int column) const;

private:
    struct Row {
        int slot;
        intptr_t itemData;
    };
    bool Valid(int row) const { return row >= 0 && row < RowCount(); }

    MainList list_;
    const DeviceTable& table_;
    const EcfSettings& settings_;
    std::vector<Row> rows_;
};

} // namespace nelumo
