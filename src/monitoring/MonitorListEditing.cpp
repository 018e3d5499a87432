#include "monitoring/MonitorListEditing.h"

#include "devices/DeviceColumns.h"
#include "protocol/FieldText.h"
#include "settings/AddressChecks.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace nelumo {

namespace {

bool IsUsableAddress(uint32_t address) {
    return CheckHostAddress(address) == 0 && address != 0;
}

// Moves the used entries among 0 to count - 1 to the front, in their order, and zeroes the
// rest. Deleted entries are all zero; testing the whole entry rather than its address keeps
// a loaded entry without an address in step with its row.
void PackTable(DeviceTable& table, int count) {
    size_t kept = 0;
    for (size_t slot = 0; slot < size_t(count); ++slot) {
        if (!IsFreeSlot(table.slots[slot])) {
            table.slots[kept++] = table.slots[slot];
        }
    }
    for (size_t slot = kept; slot < size_t(count); ++slot) {
        ClearEntry(table.slots[slot]);
    }
}

} // namespace

DeviceEntry HandAddedEntry(uint32_t address) {
    DeviceEntry entry{};
    entry.headerTag = kHandAddedHeaderTag;
    SetIpText(entry.ipText, address);
    entry.ipAddress = address;
    entry.rowState = kRowStateNew;
    entry.statusIcon = kStatusIconNone;
    return entry;
}

MonitorListEditing::MonitorListEditing(DeviceTables& tables, DeviceLists& lists,
                                       ListView& monitorList, Notices& notices)
    : tables_(tables), lists_(lists), monitorList_(monitorList), notices_(notices) {}

bool MonitorListEditing::CanAdd() {
    if (monitorList_.RowCount() >= kMaxDevices) {
        notices_.Error(kMonitorFullMessage);
        return false;
    }
    return true;
}

std::optional<Notice> MonitorListEditing::CheckTypedAddress(uint32_t address) {
    if (!IsUsableAddress(address)) {
        return Notice{kInvalidIpMessage, kInvalidIpCaption, MessageIcon::Error};
    }
    return std::nullopt;
}

void MonitorListEditing::AddTypedAddress(uint32_t address) {
    // The entry is written only once the address is known to be new, so the poll thread
    // never sees a refused one.
    const DeviceEntry entry = HandAddedEntry(address);
    const std::string_view ipText = FieldText(entry.ipText);
    const SlotLookup monitored = lists_.FindMonitorSlot(ipText, MatchBy::Ip);
    if (monitored.found || lists_.FindDiscoverySlot(ipText, MatchBy::Ip).found) {
        notices_.Error(kDuplicateListedMessage);
        return;
    }
    if (!DeviceTable::IsSlot(monitored.slot)) {
        notices_.Error(kMonitorFullMessage);
        return;
    }
    {
        const std::lock_guard lock(tables_.monitorLock);
        tables_.monitorTable.slots[size_t(monitored.slot)] = entry;
    }
    lists_.ShowMonitorRow(monitored.slot);
}

bool MonitorListEditing::HasSelection() const {
    return !monitorList_.SelectedRows().empty();
}

void MonitorListEditing::DeleteSelected() {
    const std::vector<int> rows = monitorList_.SelectedRows();
    std::vector<std::string> ipTexts;
    for (const int row : rows) {
        ipTexts.push_back(monitorList_.Text(row, kMonitorIpColumn));
    }
    const int count = std::clamp(monitorList_.RowCount(), 0, kMaxDevices);
    {
        const std::lock_guard lock(tables_.monitorLock);
        for (const std::string& ipText : ipTexts) {
            const SlotLookup lookup = FindSlot(tables_.monitorTable, count, ipText, MatchBy::Ip);
            if (lookup.found) {
                ClearEntry(tables_.monitorTable.slots[size_t(lookup.slot)]);
            }
        }
        PackTable(tables_.monitorTable, count);
    }
    // Each removal moves the rows behind it up by one.
    for (size_t j = 0; j < rows.size(); ++j) {
        monitorList_.DeleteRow(rows[j] - int(j));
    }
}

} // namespace nelumo
