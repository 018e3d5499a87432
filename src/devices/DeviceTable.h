#pragma once

#include "protocol/DeviceEntry.h"

#include <array>
#include <mutex>
#include <string_view>

namespace nelumo {

// Capacity of each device table and of each device list.
inline constexpr int kMaxDevices = 256;

// 256 slots of DeviceEntry. Used slots are packed from slot 0; a free slot is all zero.
// There is no count of its own: the row count of the table's list view is the count.
struct DeviceTable {
    std::array<DeviceEntry, kMaxDevices> slots{};

    static constexpr bool IsSlot(int slot) { return slot >= 0 && slot < kMaxDevices; }
    // The slot, or nullptr when the index lies outside the table.
    DeviceEntry* Slot(int slot) { return IsSlot(slot) ? &slots[size_t(slot)] : nullptr; }
    const DeviceEntry* Slot(int slot) const {
        return IsSlot(slot) ? &slots[size_t(slot)] : nullptr;
    }
    void Clear();
};

// Which text identifies a switch in a lookup.
enum class MatchBy { Ip, Mac };

// Result of a slot lookup: the first matching slot, or the first slot after the used ones
// (the place for a new switch; kMaxDevices when the table is full) with found false.
struct SlotLookup {
    int slot = 0;
    bool found = false;
};

// Looks for text among slots 0 to count - 1 (count is cut to the table's size). By MAC,
// slots with an empty MAC text are skipped: a switch added by address has none yet.
SlotLookup FindSlot(const DeviceTable& table, int count, std::string_view text, MatchBy by);

// Copies a decoded report into a slot. A switch of interface version 2 or later that did
// not report its DHCP state keeps the state the slot held.
void MergeReport(DeviceEntry& slot, const DeviceEntry& record);

// Request accounting: one request of grace after an answer, then one count per request.
void CountRequest(DeviceEntry& entry);

// The two process-wide tables. The main window's thread owns discoveryTable. monitorTable is
// shared with the poll thread, which reads addresses and does request accounting, so every
// access to it goes through monitorLock. Hold the lock only around table work: never while
// a message box is open or while a list view is called, since a box runs a nested event
// loop in which another datagram may be handled on the same thread.
struct DeviceTables {
    DeviceTable discoveryTable;
    DeviceTable monitorTable;
    std::mutex monitorLock;

    // Request accounting for monitor slot `slot`, run before each request to that switch.
    // Out-of-range slots are ignored.
    void NoteRequestSent(int slot);
    // The same for every used monitor slot, from slot 0 up to the first with an empty
    // address text: run before each broadcast request, which every monitored switch answers.
    void NoteBroadcastSent();
    // One step of the poll cycle under one lock: returns the address (host order) of monitor
    // slot `slot` after its request accounting, or 0 when the slot is past the used ones
    // (nothing counted). A slot is never read half-written or counted against a reply.
    uint32_t NotePollSent(int slot);

    void ClearDiscoveryTable() { discoveryTable.Clear(); }
    void ClearTables();
};

} // namespace nelumo
