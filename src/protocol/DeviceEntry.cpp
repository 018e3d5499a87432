/*
 * Whole-record helpers for DeviceEntry: clearing and testing free slots byte by byte, filling the
 * default capability mask, and writing dotted address text into a record field.
 */
#include "protocol/DeviceEntry.h"

#include <cstring>

namespace nelumo {

void ClearEntry(DeviceEntry& entry) {
    std::memset(&entry, 0, sizeof entry);
}

bool IsFreeSlot(const DeviceEntry& entry) {
    static constexpr DeviceEntry kFree{};
    return std::memcmp(&entry, &kFree, sizeof entry) == 0;
}

void SetDefaultCapabilities(DeviceEntry& entry, uint16_t interfaceVersion) {
    uint32_t mask = 0;
    if (interfaceVersion == kInterfaceVersionOneByteDhcp) {
        // 0x1FF sets bits 0 to 8, which AttributeMaskBit maps to types 1 to 9; 0x3FF adds bit 9,
        // ATTR_DHCP (type 10).
        mask = 0x1FF;
    } else if (interfaceVersion == kInterfaceVersionWithDhcp) {
        mask = 0x3FF;
    }
    entry.capabilities[0] = mask;
    entry.capabilities[1] = 0;
    entry.capabilities[2] = 0;
    entry.capabilities[3] = 0;
}

void SetIpText(char (&field)[kIpTextSize], uint32_t hostOrder) {
    char text[kDottedTextSize];
    const size_t length = FormatIpText(hostOrder, text);
    SetFieldText(field, {text, length});
}

} // namespace nelumo
