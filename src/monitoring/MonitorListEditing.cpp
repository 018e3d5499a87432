#include "monitoring/MonitorListEditing.h"

#include "protocol/FieldText.h"
#include "settings/AddressChecks.h"

#include <vector>

namespace nelumo {

namespace {

bool IsUsableAddress(uint32_t address) {
    return CheckHostAddress(address) == 0 && address != 0;
}

} // namespace

SwitchRecord HandAddedEntry(uint32_t address) {
    SwitchRecord entry{};
    entry.headerTag = kHandAddedHeaderTag;
    SetIpText(entry.ipText, address);
    entry.ipAddress = address;
    entry.rowState = kRowStateNew;
    entry.statusIcon = kStatusIconNone;
    return entry;
}

MonitorListEditing::MonitorListEditing(DeviceLists& lists, Notices& notices)
    : lists_(lists), notices_(notices) {}

bool MonitorListEditing::CanAdd() {
    if (lists_.Tables().monitorTable.Full()) {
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
    const SwitchRecord entry = HandAddedEntry(address);
    const std::string_view ipText = FieldText(entry.ipText);
    if (lists_.FindMonitorSlot(ipText, MatchBy::Ip) ||
        lists_.FindDiscoverySlot(ipText, MatchBy::Ip)) {
        notices_.Error(kDuplicateListedMessage);
        return;
    }
    if (!lists_.AppendMonitor(entry)) {
        notices_.Error(kMonitorFullMessage);
    }
}

bool MonitorListEditing::HasSelection() const {
    return !lists_.MonitorSelection().SelectedRows().empty();
}

void MonitorListEditing::DeleteSelected() {
    std::vector<int> slots;
    for (const int row : lists_.MonitorSelection().SelectedRows()) {
        slots.push_back(lists_.MonitorRows().SlotOf(row));
    }
    lists_.RemoveMonitor(slots);
}

} // namespace nelumo
