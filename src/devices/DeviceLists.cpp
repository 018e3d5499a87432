#include "devices/DeviceLists.h"

#include "protocol/Commands.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

namespace nelumo {

namespace {

std::string ToString(std::string_view text) {
    return std::string(text);
}

int DiscoveryColumnCount(const EcfSettings& settings) {
    const int all = int(kDiscoveryColumns.size());
    return HasGroupIntervalColumn(settings) ? all : all - 1;
}

int MonitorColumnCount(const EcfSettings& settings) {
    const int all = int(kMonitorColumns.size());
    return HasGroupIntervalColumn(settings) ? all : all - 1;
}

void StoreRecord(DeviceEntry& slot, const DeviceEntry& record, bool merge) {
    if (merge) {
        MergeReport(slot, record);
    } else {
        slot = record;
    }
}

} // namespace

DeviceLists::DeviceLists(DeviceTables& tables, ListView& discoveryList, ListView& monitorList,
                         Notices& notices, const EcfSettings& settings,
                         ProtocolState& protocolState)
    : tables_(tables), discoveryList_(discoveryList), monitorList_(monitorList), notices_(notices),
      settings_(settings), protocolState_(protocolState) {}

int DeviceLists::DiscoveryCount() const {
    return std::clamp(discoveryList_.RowCount(), 0, kMaxDevices);
}

int DeviceLists::MonitorCount() const {
    return std::clamp(monitorList_.RowCount(), 0, kMaxDevices);
}

SlotLookup DeviceLists::FindDiscoverySlot(std::string_view text, MatchBy by) const {
    return FindSlot(tables_.discoveryTable, DiscoveryCount(), text, by);
}

SlotLookup DeviceLists::FindMonitorSlot(std::string_view text, MatchBy by) const {
    const int count = MonitorCount();
    const std::lock_guard lock(tables_.monitorLock);
    return FindSlot(tables_.monitorTable, count, text, by);
}

int DeviceLists::FindMonitorRow(const DeviceEntry& entry) const {
    const std::string_view ipText = FieldText(entry.ipText);
    const std::string_view macText = FieldText(entry.macText);
    const int rows = monitorList_.RowCount();
    if (!ipText.empty()) {
        for (int row = 0; row < rows; ++row) {
            if (monitorList_.Text(row, kMonitorIpColumn) == ipText) {
                return row;
            }
        }
    }
    if (!macText.empty()) {
        for (int row = 0; row < rows; ++row) {
            if (monitorList_.Text(row, kMonitorMacColumn) == macText) {
                return row;
            }
        }
    }
    return -1;
}

void DeviceLists::ShowMonitorRow(int slot) {
    if (!DeviceTable::IsSlot(slot)) {
        return;
    }
    DeviceEntry entry{};
    {
        const std::lock_guard lock(tables_.monitorLock);
        entry = tables_.monitorTable.slots[size_t(slot)];
    }
    int row = entry.rowState == kRowStateNew ? -1 : FindMonitorRow(entry);
    if (row >= 0) {
        // The row is rewritten where it stands, with its item data: only cells whose text or
        // image changed are drawn again, and the row keeps its selection.
        monitorList_.SetImage(row, entry.statusIcon);
    } else {
        // A shown slot whose row cannot be found by its texts gets a new row, as a new slot
        // does; no row index is guessed.
        row = monitorList_.InsertRow(slot, std::string(), entry.statusIcon, slot);
    }
    const int columns = MonitorColumnCount(settings_);
    for (int column = kMonitorIpColumn; column < columns; ++column) {
        monitorList_.SetText(row, column, MonitorCellText(entry, column));
    }
    const int rows = monitorList_.RowCount();
    for (int r = 0; r < rows; ++r) {
        monitorList_.SetItemData(r, r);
    }
}

void DeviceLists::ShowDiscoveryRow(int slot) {
    const DeviceEntry* entry = tables_.discoveryTable.Slot(slot);
    if (entry == nullptr) {
        return;
    }
    const std::string macText = ToString(FieldText(entry->macText));
    int row = -1;
    if (entry->rowState != kRowStateNew) {
        const int rows = discoveryList_.RowCount();
        for (int r = 0; r < rows && row < 0; ++r) {
            if (discoveryList_.Text(r, kDiscoveryMacColumn) == macText) {
                row = r;
            }
        }
    }
    // As for monitor rows: a shown slot without a row gets a new one.
    if (row < 0) {
        row = discoveryList_.InsertRow(slot, macText, kStatusIconNone, slot);
    }
    const int columns = DiscoveryColumnCount(settings_);
    for (int column = 0; column < columns; ++column) {
        discoveryList_.SetText(row, column, DiscoveryCellText(*entry, column));
    }
}

int DeviceLists::FindDiscoveryRow(std::string_view macText) const {
    const std::string_view key = macText.substr(0, 12);
    const int rows = discoveryList_.RowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string text = discoveryList_.Text(row, kDiscoveryMacColumn);
        if (std::string_view(text).substr(0, 12) == key) {
            return row;
        }
    }
    return rows;
}

void DeviceLists::PresetStored(DeviceEntry& record, int rowState, int statusIcon) const {
    record.rowState = rowState;
    record.headerTag = settings_.headerTag;
    record.statusIcon = statusIcon;
    record.unansweredCount = 0;
    record.answered = kAnswered;
}

bool DeviceLists::StoreInMonitorTable(DeviceEntry& record, Store store, bool alsoByMac) {
    SlotLookup lookup = FindMonitorSlot(FieldText(record.ipText), MatchBy::Ip);
    bool foundByMac = false;
    if (!lookup.found && alsoByMac) {
        lookup = FindMonitorSlot(FieldText(record.macText), MatchBy::Mac);
        foundByMac = lookup.found;
    }
    if (!lookup.found) {
        return false;
    }
    {
        const std::lock_guard lock(tables_.monitorLock);
        DeviceEntry* slot = tables_.monitorTable.Slot(lookup.slot);
        if (slot == nullptr) {
            return false;
        }
        // Found by its MAC, the switch answered from another address than the one it was
        // polled at, so a not-alive image stays; found by its address, it is alive again.
        const bool staysNotAlive = foundByMac && slot->statusIcon == kStatusIconNotAlive;
        PresetStored(record, kRowStateShown, staysNotAlive ? kStatusIconNotAlive : kStatusIconNone);
        StoreRecord(*slot, record, store == Store::Merge);
    }
    ShowMonitorRow(lookup.slot);
    return true;
}

bool DeviceLists::StoreInDiscoveryTable(DeviceEntry& record, Store store) {
    const SlotLookup lookup = FindDiscoverySlot(FieldText(record.macText), MatchBy::Mac);
    DeviceEntry* slot = tables_.discoveryTable.Slot(lookup.slot);
    if (slot == nullptr) {
        return false;
    }
    PresetStored(record, lookup.found ? kRowStateShown : kRowStateNew, kStatusIconNone);
    StoreRecord(*slot, record, store == Store::Merge);
    ShowDiscoveryRow(lookup.slot);
    return true;
}

DeviceLists::Selection DeviceLists::RememberSelection() const {
    return Selection{monitorList_.FirstSelectedRow(), discoveryList_.FirstSelectedRow()};
}

void DeviceLists::RestoreSelection(const Selection& selection) {
    // Rewritten rows keep their index but lose their selection.
    if (selection.monitorRow >= 0) {
        monitorList_.SetSelected(selection.monitorRow, true);
    }
    if (selection.discoveryRow >= 0) {
        discoveryList_.SetSelected(selection.discoveryRow, true);
    }
}

bool DeviceLists::StoreReport(DeviceEntry& record, Store store, const char* fullMessage) {
    if (!StoreInMonitorTable(record, store, true) && !StoreInDiscoveryTable(record, store)) {
        notices_.Error(fullMessage);
        return false;
    }
    return true;
}

void DeviceLists::OnDeviceReport(DeviceEntry& record) {
    const Selection selection = RememberSelection();
    if (!StoreReport(record, Store::Merge, kDevicesFullMessage)) {
        return;
    }
    // A reply confirms its request once: the pending target is cleared with it.
    const bool setReply = record.lastCommand == CMD_SET_BROADCAST_REPLY ||
                          record.lastCommand == CMD_SET_UNICAST_REPLY;
    if (setReply && protocolState_.IsPendingSetReply(record.macText, record.ipAddress)) {
        protocolState_.ClearPendingSet();
        notices_.Post(Notice{kSetSuccessfulMessage, kInformationCaption, MessageIcon::Information});
    }
    RestoreSelection(selection);
}

void DeviceLists::OnDhcpRefreshFailed(DeviceEntry& record) {
    const Selection selection = RememberSelection();
    if (StoreReport(record, Store::WholeCopy, kDhcpRefreshFullMessage)) {
        RestoreSelection(selection);
    }
}

void DeviceLists::ClearDiscoveryList() {
    discoveryList_.DeleteAllRows();
    tables_.ClearDiscoveryTable();
}

void DeviceLists::RecordBareReply(DeviceEntry& record, int reason) {
    if (reason == kBareReplyNotConfigurable) {
        record.firmwareState = kFirmwareStateNotConfigurable;
    }
    if (!StoreInMonitorTable(record, Store::WholeCopy, false) &&
        !StoreInDiscoveryTable(record, Store::WholeCopy)) {
        notices_.Error(kDevicesFullMessage);
    }
}

DeviceLists::MoveResult DeviceLists::MoveToMonitor(int slot, int discoveryCount) {
    const DeviceEntry& entry = tables_.discoveryTable.slots[size_t(slot)];
    const SlotLookup target = FindMonitorSlot(FieldText(entry.ipText), MatchBy::Ip);
    int sameAddress = 0;
    for (int other = 0; other < discoveryCount; ++other) {
        if (tables_.discoveryTable.slots[size_t(other)].ipAddress == entry.ipAddress) {
            ++sameAddress;
        }
    }
    if (target.found || sameAddress >= 2) {
        return MoveResult::Duplicate;
    }
    // A full Monitor List takes no further switch; it stays in the Discovery List.
    if (!DeviceTable::IsSlot(target.slot)) {
        return MoveResult::MonitorFull;
    }
    {
        const std::lock_guard lock(tables_.monitorLock);
        DeviceEntry& moved = tables_.monitorTable.slots[size_t(target.slot)];
        moved = entry;
        moved.statusIcon = kStatusIconNone;
        moved.rowState = kRowStateNew;
    }
    ShowMonitorRow(target.slot);
    discoveryList_.DeleteRow(FindDiscoveryRow(FieldText(entry.macText)));
    ClearEntry(tables_.discoveryTable.slots[size_t(slot)]);
    return MoveResult::Moved;
}

void DeviceLists::TellMoveFailure(MoveResult result) {
    // One box for each switch that stays behind.
    if (result == MoveResult::Duplicate) {
        notices_.PostSeparately(Notice{kDuplicateIpMessage, kAddFailCaption, MessageIcon::Error});
    } else if (result == MoveResult::MonitorFull) {
        notices_.PostSeparately(ErrorNotice(kDevicesFullMessage));
    }
}

void DeviceLists::AddSelectedToMonitor() {
    const std::vector<int> rows = discoveryList_.SelectedRows();
    if (rows.empty()) {
        return;
    }
    std::array<int, kMaxDevices> slots{};
    size_t slotCount = 0;
    for (const int row : rows) {
        const std::string macText = discoveryList_.Text(row, kDiscoveryMacColumn);
        const SlotLookup lookup = FindDiscoverySlot(macText, MatchBy::Mac);
        if (lookup.found && slotCount < slots.size()) {
            slots[slotCount++] = lookup.slot;
        }
    }
    const int count = DiscoveryCount();
    for (size_t i = 0; i < slotCount; ++i) {
        // A slot already moved (a MAC listed twice) is empty now.
        if (FieldText(tables_.discoveryTable.slots[size_t(slots[i])].macText).empty()) {
            continue;
        }
        TellMoveFailure(MoveToMonitor(slots[i], count));
    }
    DeviceTable& table = tables_.discoveryTable;
    int kept = 0;
    for (int slot = 0; slot < count; ++slot) {
        if (!FieldText(table.slots[size_t(slot)].macText).empty()) {
            if (kept != slot) {
                table.slots[size_t(kept)] = table.slots[size_t(slot)];
            }
            ++kept;
        }
    }
    for (int slot = kept; slot < kMaxDevices; ++slot) {
        ClearEntry(table.slots[size_t(slot)]);
    }
}

void DeviceLists::OnDiscoveryDoubleClick() {
    const std::vector<int> rows = discoveryList_.SelectedRows();
    if (rows.size() != 1) {
        return;
    }
    const std::string macText = discoveryList_.Text(rows.front(), kDiscoveryMacColumn);
    const SlotLookup lookup = FindDiscoverySlot(macText, MatchBy::Mac);
    if (!lookup.found) {
        return;
    }
    const MoveResult result = MoveToMonitor(lookup.slot, DiscoveryCount());
    if (result != MoveResult::Moved) {
        TellMoveFailure(result);
        return;
    }
    DeviceTable& table = tables_.discoveryTable;
    std::copy(table.slots.begin() + lookup.slot + 1, table.slots.end(),
              table.slots.begin() + lookup.slot);
    ClearEntry(table.slots.back());
}

} // namespace nelumo
