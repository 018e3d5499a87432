/*
 * Converts between the fixed 340-byte DeviceEntry and the SwitchRecord by copying, field by field,
 * only the members both types have. The passwords therefore never cross into a record, and an
 * entry made from a record keeps the zeroes its value-initialization gave them.
 */
#include "devices/SwitchRecord.h"

#include <cstring>

namespace nelumo {

namespace {

// Copies every field the two records share, from one to the other.
template <typename To, typename From> void CopyShared(To& to, const From& from) {
    to.headerTag = from.headerTag;
    // Whole arrays are copied, bytes past the terminator included, so a round trip keeps each
    // array byte for byte.
    std::memcpy(to.macText, from.macText, sizeof to.macText);
    std::memcpy(to.productName, from.productName, sizeof to.productName);
    std::memcpy(to.systemName, from.systemName, sizeof to.systemName);
    std::memcpy(to.location, from.location, sizeof to.location);
    std::memcpy(to.ipText, from.ipText, sizeof to.ipText);
    std::memcpy(to.trapIpText, from.trapIpText, sizeof to.trapIpText);
    std::memcpy(to.subnetMaskText, from.subnetMaskText, sizeof to.subnetMaskText);
    std::memcpy(to.gatewayText, from.gatewayText, sizeof to.gatewayText);
    to.ipAddress = from.ipAddress;
    to.trapIpAddress = from.trapIpAddress;
    to.subnetMask = from.subnetMask;
    to.gateway = from.gateway;
    to.groupInterval = from.groupInterval;
    std::memcpy(to.opaque21, from.opaque21, sizeof to.opaque21);
    std::memcpy(to.reserved, from.reserved, sizeof to.reserved);
    to.rowState = from.rowState;
    to.unansweredCount = from.unansweredCount;
    to.statusIcon = from.statusIcon;
    to.answered = from.answered;
    to.lastCommand = from.lastCommand;
    to.protocolVersion = from.protocolVersion;
    to.interfaceVersion = from.interfaceVersion;
    to.minorVersion = from.minorVersion;
    to.firmwareState = from.firmwareState;
    to.dhcpState = from.dhcpState;
    std::memcpy(to.capabilities, from.capabilities, sizeof to.capabilities);
}

} // namespace

SwitchRecord RecordOf(const DeviceEntry& entry) {
    // Value-initialized, so anything CopyShared leaves untouched stays zero.
    SwitchRecord record{};
    CopyShared(record, entry);
    return record;
}

DeviceEntry EntryOf(const SwitchRecord& record) {
    // The entry's password fields, which CopyShared never writes, stay zero from this
    // value-initialization.
    DeviceEntry entry{};
    CopyShared(entry, record);
    return entry;
}

// Goes through the entry form, so IsFreeSlot's rule for an unfilled slot applies to records as
// well; the password fields EntryOf adds are zero.
bool IsFree(const SwitchRecord& record) {
    // The 340-byte record has no padding to compare.
    return IsFreeSlot(EntryOf(record));
}

} // namespace nelumo
