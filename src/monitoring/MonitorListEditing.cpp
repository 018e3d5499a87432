/*
 * Builds entries for switches typed in by hand and checks them before they join the Monitor List.
 * CanAdd runs before the dialog opens, and CheckTypedAddress vets the typed value. AddTypedAddress
 * refuses an address already present in either list, then appends. A new entry holds only its
 * address, a fixed tag, the new row state and no status image.
 */
#include "monitoring/MonitorListEditing.h"

#include "protocol/FieldText.h"
#include "settings/AddressChecks.h"

#include <vector>

namespace nelumo {

namespace {

bool IsUsableAddress(uint32_t address) {
    // Zero is refused on top of whatever IsHostAddress rejects.
    return IsHostAddress(address) && address != 0;
}

} // namespace

SwitchRecord HandAddedEntry(uint32_t address) {
    // The entry is value-initialised, so every field not set below starts zeroed.
    SwitchRecord entry{};
    entry.headerTag = kHandAddedHeaderTag;
    // The text and the numeric address come from one value. That is the pairing AddressesAgree
    // demands when a monitor file is read whole.
    SetIpText(entry.ipText, address);
    entry.ipAddress = address;
    entry.rowState = kRowStateNew;
    entry.statusIcon = kStatusIconNone;
    return entry;
}

MonitorListEditing::MonitorListEditing(DeviceLists& lists) : lists_(lists) {}

Expected<void, CheckId> MonitorListEditing::CanAdd() const {
    if (lists_.Tables().monitorTable.Full()) {
        return Fail(CheckId::MonitorListFull);
    }
    return {};
}

Expected<void, CheckId> MonitorListEditing::CheckTypedAddress(uint32_t address) {
    if (!IsUsableAddress(address)) {
        return Fail(CheckId::InvalidTypedAddress);
    }
    return {};
}

Outcome MonitorListEditing::AddTypedAddress(uint32_t address) {
    // The entry is written only once the address is known to be new, so the poll thread
    // never sees a refused one.
    const SwitchRecord entry = HandAddedEntry(address);
    const std::string_view ipText = FieldText(entry.ipText);
    // Both lists are searched by address text. The check and the append are separate DeviceLists
    // calls.
    if (lists_.FindMonitorSlot(ipText, MatchBy::Ip) ||
        lists_.FindDiscoverySlot(ipText, MatchBy::Ip)) {
        return Outcome::Refused(CheckId::AddressAlreadyListed);
    }
    // The append can still fail on a full list, because CanAdd ran before the dialog opened.
    if (!lists_.AppendMonitor(entry)) {
        return Outcome::Refused(CheckId::MonitorListFull);
    }
    return Outcome::Done();
}

} // namespace nelumo
