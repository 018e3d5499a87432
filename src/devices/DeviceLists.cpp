/*
 * Keeps the two device tables and their rows in step: each change writes the table slot first,
 * then tells the matching DeviceRows which row to insert, redraw or drop. A report is stored in
 * the Monitor table (by address, then MAC) or else in the Discovery table (by MAC, or appended),
 * and the operator hears of it only when both fail. Monitor table work holds monitorLock, and the
 * row updates run after the lock is released.
 */
#include "devices/DeviceLists.h"

#include "devices/DeviceColumns.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace nelumo {

namespace {

// Merge keeps a DHCP state the slot already knew (see MergeReport); otherwise the report is copied
// whole.
void StoreRecord(SwitchRecord& slot, const SwitchRecord& record, bool merge) {
    if (merge) {
        MergeReport(slot, record);
    } else {
        slot = record;
    }
}

std::optional<int> Lookup(const DeviceTable& table, std::string_view text, MatchBy by) {
    return by == MatchBy::Ip ? table.SlotByIp(text) : table.SlotByMac(text);
}

} // namespace

DeviceLists::DeviceLists(DeviceTables& tables, Notices& notices, const EcfSettings& settings,
                         ProtocolState& protocolState,
                         std::function<void(const DeviceEntry& reply)> setConfirmed)
    : tables_(tables), notices_(notices), settings_(settings), protocolState_(protocolState),
      discoveryRows_(MainList::Discovery, tables.discoveryTable, settings),
      monitorRows_(MainList::Monitor, tables.monitorTable, settings),
      setConfirmed_(std::move(setConfirmed)) {}

std::optional<int> DeviceLists::FindDiscoverySlot(std::string_view text, MatchBy by) const {
    return Lookup(tables_.discoveryTable, text, by);
}

std::optional<int> DeviceLists::FindMonitorSlot(std::string_view text, MatchBy by) const {
    // The window's thread is the only one that changes the table: it reads without the lock.
    return Lookup(tables_.monitorTable, text, by);
}

std::optional<SwitchRecord> DeviceLists::MonitorRecord(int slot) const {
    // The copy is taken inside the lock, so the poll thread's request accounting is never seen
    // half-done.
    const std::lock_guard lock(tables_.monitorLock);
    if (const SwitchRecord* record = tables_.monitorTable.Find(slot)) {
        return *record;
    }
    return std::nullopt;
}

void DeviceLists::ShowMonitorSlot(int slot, const SwitchRecord* before) {
    const int row = monitorRows_.RowOf(slot);
    // A known row with its old record is redrawn cell by cell. A slot without a row gets one
    // inserted at position slot, which Insert clamps to the row count, with the slot as its item
    // data. A known row without a before record is left as it is.
    if (row >= 0 && before != nullptr) {
        monitorRows_.Rewritten(row, *before);
    } else if (row < 0) {
        monitorRows_.Insert(slot, slot, slot);
    }
    // Every row's item data is its index again after each change, as a sort expects.
    monitorRows_.NumberItemData();
}

void DeviceLists::ShowDiscoverySlot(int slot, const SwitchRecord* before) {
    const int row = discoveryRows_.RowOf(slot);
    if (row >= 0 && before != nullptr) {
        discoveryRows_.Rewritten(row, *before);
    } else if (row < 0) {
        discoveryRows_.Insert(slot, slot, slot);
    }
}

std::optional<int> DeviceLists::AppendMonitor(const SwitchRecord& record) {
    std::optional<int> slot;
    {
        // Only the append holds the lock; the row is added after release, so observers are not
        // called under monitorLock here.
        const std::lock_guard lock(tables_.monitorLock);
        slot = tables_.monitorTable.Append(record);
    }
    if (slot) {
        ShowMonitorSlot(*slot, nullptr);
    }
    return slot;
}

std::optional<int> DeviceLists::AppendDiscovery(const SwitchRecord& record) {
    const std::optional<int> slot = tables_.discoveryTable.Append(record);
    if (slot) {
        ShowDiscoverySlot(*slot, nullptr);
    }
    return slot;
}

void DeviceLists::EditMonitor(int slot, const std::function<void(SwitchRecord&)>& edit) {
    // The old record is copied under the same lock as the edit, so the redraw compares exactly
    // what the edit changed. An unused slot returns before anything is shown.
    SwitchRecord before{};
    {
        const std::lock_guard lock(tables_.monitorLock);
        const SwitchRecord* held = tables_.monitorTable.Find(slot);
        if (held == nullptr) {
            return;
        }
        before = *held;
        tables_.monitorTable.Edit(slot, edit);
    }
    ShowMonitorSlot(slot, &before);
}

void DeviceLists::ReplaceMonitor(int slot, const SwitchRecord& record) {
    EditMonitor(slot, [&record](SwitchRecord& held) { held = record; });
}

void DeviceLists::RemoveMonitor(std::span<const int> slots) {
    {
        const std::lock_guard lock(tables_.monitorLock);
        // The table compacts first. SlotsRemoved then drops the rows and shifts the remaining
        // rows' slots to match.
        tables_.monitorTable.Remove(slots);
    }
    monitorRows_.SlotsRemoved(slots);
    monitorRows_.NumberItemData();
}

void DeviceLists::ClearMonitor() {
    {
        const std::lock_guard lock(tables_.monitorLock);
        tables_.monitorTable.Clear();
    }
    monitorRows_.Clear();
}

void DeviceLists::RemoveDiscovery(std::span<const int> slots) {
    tables_.discoveryTable.Remove(slots);
    discoveryRows_.SlotsRemoved(slots);
}

void DeviceLists::PresetStored(SwitchRecord& record, int rowState, int statusIcon) const {
    record.rowState = rowState;
    // These presets overwrite the report's own values, and they are what the slot keeps after
    // either a merge or a whole copy.
    record.headerTag = settings_.headerTag;
    record.statusIcon = statusIcon;
    record.unansweredCount = 0;
    record.answered = kAnswered;
}

bool DeviceLists::StoreInMonitorTable(SwitchRecord& record, Store store, bool alsoByMac) {
    std::optional<int> slot = FindMonitorSlot(FieldText(record.ipText), MatchBy::Ip);
    bool foundByMac = false;
    // A MAC lookup is tried only when the address found nothing.
    if (!slot && alsoByMac) {
        slot = FindMonitorSlot(FieldText(record.macText), MatchBy::Mac);
        foundByMac = slot.has_value();
    }
    if (!slot) {
        return false;
    }
    // PresetStored runs inside the edit, under monitorLock, because it must first read the held
    // status image.
    EditMonitor(*slot, [&](SwitchRecord& held) {
        // Found by its MAC, the switch answered from another address than the one it was
        // polled at, so a not-alive image stays; found by its address, it is alive again.
        const bool staysNotAlive = foundByMac && held.statusIcon == kStatusIconNotAlive;
        PresetStored(record, kRowStateShown, staysNotAlive ? kStatusIconNotAlive : kStatusIconNone);
        StoreRecord(held, record, store == Store::Merge);
    });
    return true;
}

bool DeviceLists::StoreInDiscoveryTable(SwitchRecord& record, Store store) {
    if (const std::optional<int> slot =
            FindDiscoverySlot(FieldText(record.macText), MatchBy::Mac)) {
        PresetStored(record, kRowStateShown, kStatusIconNone);
        // The old record is copied before the edit, so ShowDiscoverySlot redraws only the cells
        // that changed.
        const SwitchRecord before = tables_.discoveryTable[*slot];
        tables_.discoveryTable.Edit(
            *slot, [&](SwitchRecord& held) { StoreRecord(held, record, store == Store::Merge); });
        ShowDiscoverySlot(*slot, &before);
        return true;
    }
    // A switch that no list knows is built from a zeroed record, so a merge keeps no DHCP state,
    // and it is appended as a new row.
    PresetStored(record, kRowStateNew, kStatusIconNone);
    SwitchRecord stored{};
    StoreRecord(stored, record, store == Store::Merge);
    return AppendDiscovery(stored).has_value();
}

bool DeviceLists::StoreReport(SwitchRecord& record, Store store, const char* fullMessage) {
    // The Discovery table is tried only when the Monitor table has no match, so a report updates
    // at most one table.
    if (!StoreInMonitorTable(record, store, true) && !StoreInDiscoveryTable(record, store)) {
        notices_.Error(fullMessage);
        return false;
    }
    return true;
}

void DeviceLists::OnDeviceReport(const DeviceEntry& report) {
    // Rows are rewritten in place and keep their selection.
    SwitchRecord record = RecordOf(report);
    if (!StoreReport(record, Store::Merge, kDevicesFullMessage)) {
        return;
    }
    // A reply confirms its request once: the pending target is cleared with it.
    const bool setReply = record.lastCommand == CMD_SET_BROADCAST_REPLY ||
                          record.lastCommand == CMD_SET_UNICAST_REPLY;
    // Only a set reply that matches the pending target's MAC and address clears it. That happens
    // before setConfirmed_ runs, and a report that found no room confirms nothing.
    if (setReply && protocolState_.IsPendingSetReply(record.macText, record.ipAddress)) {
        protocolState_.ClearPendingSet();
        if (setConfirmed_) {
            setConfirmed_(report);
        }
    }
}

void DeviceLists::OnDhcpRefreshFailed(const DeviceEntry& report) {
    SwitchRecord record = RecordOf(report);
    // WholeCopy writes the record over the slot, and no pending set request is checked.
    StoreReport(record, Store::WholeCopy, kDhcpRefreshFullMessage);
}

void DeviceLists::ClearDiscoveryList() {
    // Rows go before the table, so no row is left showing a slot that the emptied table no longer
    // uses.
    discoveryRows_.Clear();
    tables_.discoveryTable.Clear();
}

void DeviceLists::RecordBareReply(const DeviceEntry& report, int reason) {
    SwitchRecord record = RecordOf(report);
    if (reason == kBareReplyNotConfigurable) {
        record.firmwareState = kFirmwareStateNotConfigurable;
    }
    // alsoByMac is false, so a bare reply updates a monitor slot only by its address.
    if (!StoreInMonitorTable(record, Store::WholeCopy, false) &&
        !StoreInDiscoveryTable(record, Store::WholeCopy)) {
        notices_.Error(kDevicesFullMessage);
    }
}

Outcome DeviceLists::MoveToMonitor(int slot) {
    const SwitchRecord* found = tables_.discoveryTable.Find(slot);
    if (found == nullptr) {
        return Outcome::Refused(CheckId::NothingSelected);
    }
    const SwitchRecord entry = *found;
    const bool monitored = FindMonitorSlot(FieldText(entry.ipText), MatchBy::Ip).has_value();
    // The entry itself is one of the slots with its address, so a count of 2 or more means another
    // Discovery slot shares it, and both switches are refused.
    if (monitored || tables_.discoveryTable.CountWithAddress(entry.ipAddress) >= 2) {
        return Outcome::Refused(CheckId::MoveDuplicateAddress);
    }
    // A full Monitor List takes no further switch; it stays in the Discovery List.
    SwitchRecord moved = entry;
    // The moved copy starts with no status image and as a new row of the Monitor List.
    moved.statusIcon = kStatusIconNone;
    moved.rowState = kRowStateNew;
    if (!AppendMonitor(moved)) {
        return Outcome::Refused(CheckId::MoveMonitorFull);
    }
    RemoveDiscovery(std::span<const int>(&slot, 1));
    return Outcome::Done();
}

} // namespace nelumo
