#pragma once

#include "devices/SlotIndex.h"
#include "devices/SwitchRecord.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace nelumo {

// Capacity of each device table and of each device list.
inline constexpr int kMaxDevices = 256;

// Up to 256 switches, packed from slot 0 in the order they came, with their count. A switch is
// found by its identity, the address text or the MAC text, through an index kept with every
// change; nothing is found by reading what a list shows. Slots past the count are all zero.
class DeviceTable {
public:
    int Count() const { return count_; }
    bool Full() const { return count_ == kMaxDevices; }
    static constexpr bool IsSlot(int slot) { return slot >= 0 && slot < kMaxDevices; }

    // The used slots, 0 to Count() - 1.
    std::span<const SwitchRecord> Used() const { return {slots_.data(), size_t(count_)}; }
    // A used slot, or nullptr.
    const SwitchRecord* Find(int slot) const {
        return slot >= 0 && slot < count_ ? &slots_[size_t(slot)] : nullptr;
    }
    // Any slot, used or not (a free one reads as all zero).
    const SwitchRecord& operator[](int slot) const { return slots_[size_t(slot)]; }

    // The first used slot with this address text, or with this MAC text; an empty MAC text
    // matches nothing (a switch added by address has none yet).
    std::optional<int> SlotByIp(std::string_view ipText) const { return byIp_.First(ipText); }
    std::optional<int> SlotByMac(std::string_view macText) const { return byMac_.First(macText); }
    // How many used slots hold this address.
    int CountWithAddress(uint32_t address) const;

    // Adds a switch after the used slots; its slot, or nothing when the table is full.
    std::optional<int> Append(const SwitchRecord& record);
    // Writes a used slot whole.
    void Replace(int slot, const SwitchRecord& record);
    // Changes a used slot in place; its identity may change too.
    void Edit(int slot, const std::function<void(SwitchRecord&)>& edit);
    // Takes the slots out and moves the ones behind them up, in their order.
    void Remove(std::span<const int> slots);
    void Remove(int slot) { Remove(std::span<const int>(&slot, 1)); }
    void Clear();

private:
    void IndexSlot(int slot);
    void Reindex();

    std::array<SwitchRecord, kMaxDevices> slots_{};
    int count_ = 0;
    SlotIndex byIp_;
    SlotIndex byMac_;
};

// Copies a decoded report into a slot's record. A switch of interface version 2 or later that
// did not report its DHCP state keeps the state the slot held.
void MergeReport(SwitchRecord& slot, const SwitchRecord& report);

// Request accounting: one request of grace after an answer, then one count per request.
void CountRequest(SwitchRecord& record);

// The two process-wide tables. The main window's thread owns discoveryTable and changes
// monitorTable; the poll thread reads the Monitor List's addresses and does their request
// accounting, so every change of monitorTable, and every read on another thread, holds
// monitorLock. Hold it only around table work.
struct DeviceTables {
    DeviceTable discoveryTable;
    DeviceTable monitorTable;
    mutable std::mutex monitorLock;

    // Request accounting for monitor slot `slot`, run before each request to that switch.
    // Slots past the used ones are ignored.
    void NoteRequestSent(int slot);
    // The same for every used monitor slot: run before each broadcast request, which every
    // monitored switch answers.
    void NoteBroadcastSent();
    // One step of the poll cycle under one lock: returns the address (host order) of monitor
    // slot `slot` after its request accounting, or 0 when the slot is past the used ones
    // (nothing counted). A slot is never read half-written or counted against a reply.
    uint32_t NotePollSent(int slot);
};

} // namespace nelumo
