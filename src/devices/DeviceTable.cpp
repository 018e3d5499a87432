/*
 * Implements the table's changes and the request accounting run before requests to monitored
 * switches. Append and Edit touch only one slot's index entries, while Remove and Clear rebuild
 * both indexes. The DeviceTables members take monitorLock around each count.
 */
#include "devices/DeviceTable.h"

#include "protocol/FieldText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nelumo {

int DeviceTable::CountWithAddress(uint32_t address) const {
    const auto used = Used();
    return int(std::count_if(used.begin(), used.end(), [address](const SwitchRecord& record) {
        return record.ipAddress == address;
    }));
}

std::optional<int> DeviceTable::Append(const SwitchRecord& record) {
    if (Full()) {
        return std::nullopt;
    }
    // The new slot is the old count, so slots stay packed from 0.
    const int slot = count_++;
    slots_[size_t(slot)] = record;
    IndexSlot(slot);
    return slot;
}

void DeviceTable::Replace(int slot, const SwitchRecord& record) {
    Edit(slot, [&record](SwitchRecord& held) { held = record; });
}

void DeviceTable::Edit(int slot, const std::function<void(SwitchRecord&)>& edit) {
    if (slot < 0 || slot >= count_) {
        return;
    }
    SwitchRecord& record = slots_[size_t(slot)];
    char ipText[kIpTextSize];
    char macText[kMacTextSize];
    // The identity texts are saved before the edit, so only an index whose text changed is
    // updated.
    std::memcpy(ipText, record.ipText, sizeof ipText);
    std::memcpy(macText, record.macText, sizeof macText);
    edit(record);
    // Most changes (request accounting, a report of the same switch) keep the identity.
    if (std::memcmp(ipText, record.ipText, sizeof ipText) != 0) {
        byIp_.Drop(FieldText(ipText), slot);
        byIp_.Add(FieldText(record.ipText), slot);
    }
    if (std::memcmp(macText, record.macText, sizeof macText) != 0) {
        byMac_.Drop(FieldText(macText), slot);
        byMac_.Add(FieldText(record.macText), slot);
    }
}

void DeviceTable::Remove(std::span<const int> slots) {
    std::array<bool, kMaxDevices> leaving{};
    for (const int slot : slots) {
        // Slots out of range or repeated are ignored.
        if (slot >= 0 && slot < count_) {
            leaving[size_t(slot)] = true;
        }
    }
    int kept = 0;
    // Kept slots move down in their order: with 5 used and {1, 3} removed, slots 0, 2 and 4 become
    // 0, 1 and 2, and the count becomes 3.
    for (int slot = 0; slot < count_; ++slot) {
        if (!leaving[size_t(slot)]) {
            slots_[size_t(kept++)] = slots_[size_t(slot)];
        }
    }
    // The freed tail is zeroed, so slots past the count read as all zero.
    std::fill(slots_.begin() + kept, slots_.end(), SwitchRecord{});
    count_ = kept;
    Reindex();
}

void DeviceTable::Clear() {
    slots_.fill(SwitchRecord{});
    count_ = 0;
    Reindex();
}

void DeviceTable::IndexSlot(int slot) {
    byIp_.Add(FieldText(slots_[size_t(slot)].ipText), slot);
    byMac_.Add(FieldText(slots_[size_t(slot)].macText), slot);
}

void DeviceTable::Reindex() {
    byIp_.Clear();
    byMac_.Clear();
    for (int slot = 0; slot < count_; ++slot) {
        IndexSlot(slot);
    }
}

void MergeReport(SwitchRecord& slot, const SwitchRecord& report) {
    // A free slot knows no state of the switch; its zero would read as "disable".
    const bool known = !IsFree(slot);
    const uint16_t knownDhcpState = slot.dhcpState;
    slot = report;
    if (known && report.dhcpState == kDhcpStateNotReported &&
        report.interfaceVersion >= kInterfaceVersionWithDhcp) {
        slot.dhcpState = knownDhcpState;
    }
}

void CountRequest(SwitchRecord& record) {
    // From answered, the first request only clears the flag and the count (the grace request).
    // Each later request adds one, up to the int32 maximum, so three requests after an answer
    // leave the count at 2.
    if (record.answered == kAnswered) {
        record.answered = kNotAnswered;
        record.unansweredCount = 0;
    } else if (record.unansweredCount < std::numeric_limits<int32_t>::max()) {
        ++record.unansweredCount;
    }
}

void DeviceTables::NoteRequestSent(int slot) {
    const std::lock_guard lock(monitorLock);
    monitorTable.Edit(slot, CountRequest);
}

void DeviceTables::NoteBroadcastSent() {
    const std::lock_guard lock(monitorLock);
    // Up to the first slot without an address text.
    for (int slot = 0; slot < monitorTable.Count() && monitorTable[slot].ipText[0] != '\0';
         ++slot) {
        monitorTable.Edit(slot, CountRequest);
    }
}

uint32_t DeviceTables::NotePollSent(int slot) {
    const std::lock_guard lock(monitorLock);
    const SwitchRecord* record = monitorTable.Find(slot);
    // A slot with address 0 also returns 0 and counts nothing.
    if (record == nullptr || record->ipAddress == 0) {
        return 0;
    }
    monitorTable.Edit(slot, CountRequest);
    // Edit changes the slot in place, so the pointer still names it, and the address is read under
    // the same lock.
    return record->ipAddress;
}

} // namespace nelumo
