#pragma once

// What must hold of the device tables and their lists after any input: used slots packed
// from slot 0, as many rows as used slots, each row showing its own slot, and every text
// field ending inside itself.
#include "Require.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceTable.h"
#include "platform/ListView.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"

#include <cstddef>

namespace nelumo::fuzz {

template <size_t N> NELUMO_FUZZ_CHECK bool Terminated(const char (&field)[N]) {
    for (const char c : field) {
        if (c == '\0') {
            return true;
        }
    }
    return false;
}

NELUMO_FUZZ_CHECK inline void CheckTexts(const DeviceEntry& entry) {
    Require(Terminated(entry.macText) && Terminated(entry.productName) &&
                Terminated(entry.systemName) && Terminated(entry.location) &&
                Terminated(entry.ipText) && Terminated(entry.trapIpText) &&
                Terminated(entry.subnetMaskText) && Terminated(entry.gatewayText) &&
                Terminated(entry.password) && Terminated(entry.newPassword),
            "every text field of a record ends inside itself");
}

// Slots 0 to rows - 1 used, the rest free, every text terminated; row r shows slot r in the
// key column and, where the list keeps it, carries r as item data.
NELUMO_FUZZ_CHECK inline void CheckTable(const DeviceTable& table, const ListView& list,
                                         int keyColumn, bool itemDataIsRow) {
    const int rows = list.RowCount();
    Require(rows >= 0 && rows <= kMaxDevices, "a list holds at most 256 rows");
    for (int slot = 0; slot < kMaxDevices; ++slot) {
        const DeviceEntry& entry = table.slots[size_t(slot)];
        CheckTexts(entry);
        Require(AllZero(&entry, sizeof entry) == (slot >= rows),
                "used slots are packed, one per row");
    }
    for (int row = 0; row < rows; ++row) {
        const DeviceEntry& entry = table.slots[size_t(row)];
        const std::string_view key =
            keyColumn == kDiscoveryMacColumn ? FieldText(entry.macText) : FieldText(entry.ipText);
        Require(list.Text(row, keyColumn) == key, "row r shows slot r");
        Require(!itemDataIsRow || list.ItemData(row) == row, "item data is the row index");
    }
}

inline void CheckDiscovery(const DeviceTables& tables, const ListView& discoveryList) {
    CheckTable(tables.discoveryTable, discoveryList, kDiscoveryMacColumn, false);
}

inline void CheckMonitor(const DeviceTables& tables, const ListView& monitorList) {
    CheckTable(tables.monitorTable, monitorList, kMonitorIpColumn, true);
}

} // namespace nelumo::fuzz
