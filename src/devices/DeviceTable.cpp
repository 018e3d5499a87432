#include "devices/DeviceTable.h"

#include <algorithm>
#include <limits>

namespace nelumo {

void DeviceTable::Clear() {
    for (DeviceEntry& entry : slots) {
        ClearEntry(entry);
    }
}

SlotLookup FindSlot(const DeviceTable& table, int count, std::string_view text, MatchBy by) {
    const int used = std::clamp(count, 0, kMaxDevices);
    for (int slot = 0; slot < used; ++slot) {
        const DeviceEntry& entry = table.slots[size_t(slot)];
        const std::string_view candidate =
            by == MatchBy::Ip ? FieldText(entry.ipText) : FieldText(entry.macText);
        if (by == MatchBy::Mac && candidate.empty()) {
            continue;
        }
        if (candidate == text) {
            return {slot, true};
        }
    }
    return {used, false};
}

void MergeReport(DeviceEntry& slot, const DeviceEntry& record) {
    // A free slot knows no state of the switch; its zero would read as "disable".
    const bool known = !IsFreeSlot(slot);
    const uint16_t knownDhcpState = slot.dhcpState;
    slot = record;
    if (known && record.dhcpState == kDhcpStateNotReported &&
        record.interfaceVersion >= kInterfaceVersionWithDhcp) {
        slot.dhcpState = knownDhcpState;
    }
}

void CountRequest(DeviceEntry& entry) {
    if (entry.answered == kAnswered) {
        entry.answered = kNotAnswered;
        entry.unansweredCount = 0;
    } else if (entry.unansweredCount < std::numeric_limits<int32_t>::max()) {
        ++entry.unansweredCount;
    }
}

void DeviceTables::NoteRequestSent(int slot) {
    const std::lock_guard lock(monitorLock);
    if (DeviceEntry* entry = monitorTable.Slot(slot)) {
        CountRequest(*entry);
    }
}

void DeviceTables::NoteBroadcastSent() {
    const std::lock_guard lock(monitorLock);
    for (DeviceEntry& entry : monitorTable.slots) {
        if (FieldText(entry.ipText).empty()) {
            break;
        }
        CountRequest(entry);
    }
}

uint32_t DeviceTables::NotePollSent(int slot) {
    const std::lock_guard lock(monitorLock);
    DeviceEntry* entry = monitorTable.Slot(slot);
    if (entry == nullptr || entry->ipAddress == 0) {
        return 0;
    }
    CountRequest(*entry);
    return entry->ipAddress;
}

void DeviceTables::ClearTables() {
    discoveryTable.Clear();
    const std::lock_guard lock(monitorLock);
    monitorTable.Clear();
}

} // namespace nelumo
