#pragma once

#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <type_traits>

namespace nelumo {

// What the program knows of one switch, as a device table slot holds it: every field of the
// fixed 340-byte record (protocol/DeviceEntry.h) but the two passwords, which only a request
// on its way to the switch carries. A password a reply happens to hold is left behind when the
// reply becomes a record, so no table, list or file of ours can hold one. A record that was
// never filled is all zero.
struct SwitchRecord {
    uint32_t headerTag;
    char macText[kMacTextSize];
    char productName[kProductNameSize];
    char systemName[kSystemNameSize];
    char location[kLocationSize];
    char ipText[kIpTextSize];
    char trapIpText[kIpTextSize];
    char subnetMaskText[kIpTextSize];
    char gatewayText[kIpTextSize];
    uint32_t ipAddress;
    uint32_t trapIpAddress;
    uint32_t subnetMask;
    uint32_t gateway;
    int32_t groupInterval;
    uint8_t opaque21[2];
    uint8_t reserved[2];
    int32_t rowState;
    int32_t unansweredCount;
    int32_t statusIcon;
    int32_t answered;
    uint16_t lastCommand;
    uint16_t protocolVersion;
    uint16_t interfaceVersion;
    uint16_t minorVersion;
    uint16_t firmwareState;
    uint16_t dhcpState;
    uint32_t capabilities[4];
};

static_assert(std::is_trivial_v<SwitchRecord>);

// The record of a decoded reply or of a file's entry, its passwords left out.
SwitchRecord RecordOf(const DeviceEntry& entry);
// The 340-byte record of a switch, as a request or the Monitor List file holds it; its
// passwords are empty.
DeviceEntry EntryOf(const SwitchRecord& record);

// Whether no field was ever filled.
bool IsFree(const SwitchRecord& record);

} // namespace nelumo
