#pragma once

// What must hold of the device tables and their lists after any input: used slots packed
// from slot 0, the rest all zero; as many rows as used slots, each slot shown by one row, a
// view told of every change; the index finding the first slot of each address and MAC; every
// text field ending inside itself.
#include "Require.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceRows.h"
#include "devices/DeviceTable.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "support/FakeList.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace nelumo::fuzz {

template <size_t N> NELUMO_FUZZ_CHECK bool Terminated(const char (&field)[N]) {
    for (const char c : field) {
        if (c == '\0') {
            return true;
        }
    }
    return false;
}

NELUMO_FUZZ_CHECK inline void CheckTexts(const SwitchRecord& entry) {
    Require(Terminated(entry.macText) && Terminated(entry.productName) &&
                Terminated(entry.systemName) && Terminated(entry.location) &&
                Terminated(entry.ipText) && Terminated(entry.trapIpText) &&
                Terminated(entry.subnetMaskText) && Terminated(entry.gatewayText),
            "every text field of a record ends inside itself");
}

// The first used slot whose text is `text`, found by reading every slot.
template <typename Field>
std::optional<int> FirstSlotWith(const DeviceTable& table, std::string_view text, Field field) {
    for (int slot = 0; slot < table.Count(); ++slot) {
        if (FieldText(table[slot].*field) == text) {
            return slot;
        }
    }
    return std::nullopt;
}

NELUMO_FUZZ_CHECK inline void CheckTable(const DeviceTable& table, const DeviceRows& rows,
                                         const test::FakeList& view, bool itemDataIsRow) {
    const int count = table.Count();
    Require(count >= 0 && count <= kMaxDevices, "a table holds at most 256 switches");
    Require(rows.RowCount() == count && view.RowCount() == count, "one row per used slot");
    Require(view.Faults().empty(), "a view is told of every change of its rows");
    for (int slot = 0; slot < kMaxDevices; ++slot) {
        const SwitchRecord& entry = table[slot];
        CheckTexts(entry);
        Require(slot < count || AllZero(&entry, sizeof entry),
                "slots past the used ones are all zero");
    }
    std::vector<int> shownBy(size_t(count), 0);
    for (int row = 0; row < count; ++row) {
        const int slot = rows.SlotOf(row);
        Require(slot >= 0 && slot < count, "a row shows a used slot");
        ++shownBy[size_t(slot)];
        Require(!itemDataIsRow || rows.ItemData(row) == row, "item data is the row index");
    }
    for (int slot = 0; slot < count; ++slot) {
        Require(shownBy[size_t(slot)] == 1, "each used slot is shown by one row");
        const SwitchRecord& entry = table[slot];
        Require(table.SlotByIp(FieldText(entry.ipText)) ==
                    FirstSlotWith(table, FieldText(entry.ipText), &SwitchRecord::ipText),
                "the index finds the first slot of an address");
        if (!FieldText(entry.macText).empty()) {
            Require(table.SlotByMac(FieldText(entry.macText)) ==
                        FirstSlotWith(table, FieldText(entry.macText), &SwitchRecord::macText),
                    "the index finds the first slot of a MAC");
        }
    }
}

inline void CheckDiscovery(const DeviceLists& lists, const test::FakeList& discoveryList) {
    CheckTable(lists.Tables().discoveryTable, lists.DiscoveryRows(), discoveryList, false);
}

inline void CheckMonitor(const DeviceLists& lists, const test::FakeList& monitorList) {
    CheckTable(lists.Tables().monitorTable, lists.MonitorRows(), monitorList, true);
}

} // namespace nelumo::fuzz
