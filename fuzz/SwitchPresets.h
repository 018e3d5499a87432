#pragma once

// The switches the targets over the device lists start from: four monitored switches (one
// shown not alive, one added by address that has no MAC yet, one of interface version 1),
// one discovered switch, and the switch being upgraded, all on the test LAN's addresses.
// Optionally either list is filled to its 256 switches.
#include "FuzzInput.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "devices/SwitchRecord.h"
#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace nelumo::fuzz {

// The tag of the seed datagrams.
inline constexpr uint32_t kTag = 0x5A5AC3C3;

struct PresetSwitch {
    const char* macText; // "" for a switch added by address
    uint32_t address;    // host order
    uint16_t interfaceVersion;
    bool notAlive;
};

inline constexpr PresetSwitch kMonitoredSwitches[] = {
    {"02004c00000b", 0xC633640B, 3, false}, // 198.51.100.11
    {"02004c00000c", 0xC633640C, 3, true},  // 198.51.100.12, not alive
    {"", 0xC633640D, 3, false},             // 198.51.100.13, added by address
    {"02004c00000e", 0xCB00710E, 1, false}, // 203.0.113.14, interface version 1
};
inline constexpr PresetSwitch kDiscoveredSwitch = {"02004c000015", 0xC6336415, 3, false};
inline constexpr PresetSwitch kUpgradeTarget = {"02004c00001f", 0xC633641F, 3, false};

// The sender of a datagram, from the low three bits of its flags byte: one of the preset
// switches (0 to 5), or any address read from the input (6, 7).
inline constexpr uint8_t kSenderBits = 0x07;
inline uint32_t SenderOf(uint8_t flags, FuzzInput& input) {
    switch (flags & kSenderBits) {
    case 0:
    case 1:
    case 2:
    case 3:
        return kMonitoredSwitches[flags & kSenderBits].address;
    case 4:
        return kDiscoveredSwitch.address;
    case 5:
        return kUpgradeTarget.address;
    default:
        return input.Be32();
    }
}

// A switch as the lists hold it after it answered once.
inline DeviceEntry PresetEntry(const PresetSwitch& preset, uint32_t tag) {
    DeviceEntry entry{};
    entry.headerTag = tag;
    SetFieldText(entry.macText, preset.macText);
    SetIpText(entry.ipText, preset.address);
    entry.ipAddress = preset.address;
    if (preset.macText[0] != '\0') {
        SetFieldText(entry.productName, "GS-8 Managed");
        SetFieldText(entry.systemName, "core");
        SetFieldText(entry.location, "lab");
        SetIpText(entry.subnetMaskText, 0xFFFFFF00);
        entry.subnetMask = 0xFFFFFF00;
        entry.protocolVersion = kProtocolVersion;
        entry.minorVersion = kMinorVersion;
        entry.interfaceVersion = preset.interfaceVersion;
        SetDefaultCapabilities(entry, preset.interfaceVersion);
        entry.dhcpState = kDhcpStateOff;
        entry.groupInterval = kGroupIntervalNotReported;
        entry.lastCommand = CMD_DISCOVER_REPLY;
    }
    entry.answered = kAnswered;
    entry.statusIcon = preset.notAlive ? kStatusIconNotAlive : kStatusIconNone;
    entry.rowState = kRowStateNew;
    return entry;
}

// Puts a switch into the next monitor slot and shows its row, as loading the monitor list
// does; a switch shown not alive is then marked so, as the poll cycle does.
inline void AddMonitored(DeviceLists& lists, const DeviceEntry& entry) {
    SwitchRecord record = RecordOf(entry);
    if (record.statusIcon == kStatusIconNotAlive) {
        record.rowState = kRowStateNotAlive;
    }
    lists.AppendMonitor(record);
}

// The preset switches, and when asked as many more as make either list full.
inline void FillLists(DeviceLists& lists, uint32_t tag, bool discoveryFull, bool monitorFull) {
    for (const PresetSwitch& preset : kMonitoredSwitches) {
        AddMonitored(lists, PresetEntry(preset, tag));
    }
    // 203.0.113.1 upward, past the preset ones.
    for (uint32_t octet = 1; monitorFull && !lists.Tables().monitorTable.Full(); ++octet) {
        if (octet == (kMonitoredSwitches[3].address & 0xFF)) {
            continue;
        }
        char mac[13];
        std::snprintf(mac, sizeof mac, "02004c01%04x", unsigned(octet));
        const PresetSwitch generated{mac, 0xCB007100 | octet, 3, false};
        AddMonitored(lists, PresetEntry(generated, tag));
    }

    DeviceEntry discovered = PresetEntry(kDiscoveredSwitch, tag);
    lists.OnDeviceReport(discovered);
    for (uint32_t i = 1; discoveryFull && i < kMaxDevices; ++i) {
        char mac[13];
        std::snprintf(mac, sizeof mac, "02004c02%04x", unsigned(i));
        // 198.51.100.32 upward, some addresses twice: the list tells switches by their MAC.
        const uint32_t address = 0xC6336400 | (32 + i % 200);
        DeviceEntry generated = PresetEntry(PresetSwitch{mac, address, 3, false}, tag);
        lists.OnDeviceReport(generated);
    }
}

} // namespace nelumo::fuzz
