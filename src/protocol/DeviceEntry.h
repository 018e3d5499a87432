#pragma once

#include "protocol/Attributes.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace nelumo {

// Capacities of the text fields, terminating zero byte included.
inline constexpr size_t kMacTextSize = 16;
inline constexpr size_t kProductNameSize = 81;
inline constexpr size_t kSystemNameSize = 21;
inline constexpr size_t kLocationSize = 27;
inline constexpr size_t kIpTextSize = 20;
inline constexpr size_t kPasswordSize = 21;
inline constexpr size_t kNewPasswordSize = 22;

inline constexpr size_t kDeviceEntrySize = 340;

// dhcpState: the switch's DHCP client. Any value but 0 and 2 also reads as on.
inline constexpr uint16_t kDhcpStateOff = 0;
inline constexpr uint16_t kDhcpStateOn = 1;
inline constexpr uint16_t kDhcpStateNotReported = 2;

// groupInterval in seconds: 0 is the feature switched off.
inline constexpr int32_t kGroupIntervalOff = 0;
inline constexpr int32_t kGroupIntervalNotReported = -1;

// rowState: how far the slot's switch is shown in its list.
inline constexpr int32_t kRowStateNew = 0;      // no row yet
inline constexpr int32_t kRowStateShown = 1;    // the row is shown
inline constexpr int32_t kRowStateNotAlive = 2; // shown, and declared not alive

// statusIcon: the image of the Monitor List's Status column.
inline constexpr int32_t kStatusIconNone = -1;
inline constexpr int32_t kStatusIconNotAlive = 1; // image 1 of the status images

// answered: whether an answer came since the last request accounting.
inline constexpr int32_t kNotAnswered = 0;
inline constexpr int32_t kAnswered = 1;

// Interface versions whose agents differ: version 1 sends ATTR_DHCP in one byte, and
// versions 1 and 2 imply their capabilities when they report none.
inline constexpr uint16_t kInterfaceVersionOneByteDhcp = 1;
inline constexpr uint16_t kInterfaceVersionWithDhcp = 2;

// firmwareState of a switch that answered CMD_NOT_CONFIGURABLE.
inline constexpr uint16_t kFirmwareStateNotConfigurable = 100;

// One switch: a device table slot, a decoded reply, a request about to be encoded, and the
// record of the monitor list file. The file holds this layout byte for byte, so the field
// order and widths are fixed and integers are stored little-endian (host order).
// An all-zero record is a free slot. The type is trivial so that it can be copied and
// cleared as raw bytes: value-initialise it (`DeviceEntry entry{};`) or use ClearEntry.
struct DeviceEntry {
    uint32_t headerTag;
    char macText[kMacTextSize];
    char productName[kProductNameSize];
    char systemName[kSystemNameSize];
    char location[kLocationSize];
    char ipText[kIpTextSize];
    char trapIpText[kIpTextSize];
    char subnetMaskText[kIpTextSize];
    char gatewayText[kIpTextSize];
    char password[kPasswordSize];
    char newPassword[kNewPasswordSize];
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

static_assert(std::endian::native == std::endian::little,
              "monitor list files hold records with little-endian integers");
static_assert(std::is_standard_layout_v<DeviceEntry>);
static_assert(std::is_trivial_v<DeviceEntry>);
static_assert(sizeof(DeviceEntry) == kDeviceEntrySize);
static_assert(offsetof(DeviceEntry, headerTag) == 0);
static_assert(offsetof(DeviceEntry, macText) == 4);
static_assert(offsetof(DeviceEntry, productName) == 20);
static_assert(offsetof(DeviceEntry, systemName) == 101);
static_assert(offsetof(DeviceEntry, location) == 122);
static_assert(offsetof(DeviceEntry, ipText) == 149);
static_assert(offsetof(DeviceEntry, trapIpText) == 169);
static_assert(offsetof(DeviceEntry, subnetMaskText) == 189);
static_assert(offsetof(DeviceEntry, gatewayText) == 209);
static_assert(offsetof(DeviceEntry, password) == 229);
static_assert(offsetof(DeviceEntry, newPassword) == 250);
static_assert(offsetof(DeviceEntry, ipAddress) == 272);
static_assert(offsetof(DeviceEntry, trapIpAddress) == 276);
static_assert(offsetof(DeviceEntry, subnetMask) == 280);
static_assert(offsetof(DeviceEntry, gateway) == 284);
static_assert(offsetof(DeviceEntry, groupInterval) == 288);
static_assert(offsetof(DeviceEntry, opaque21) == 292);
static_assert(offsetof(DeviceEntry, reserved) == 294);
static_assert(offsetof(DeviceEntry, rowState) == 296);
static_assert(offsetof(DeviceEntry, unansweredCount) == 300);
static_assert(offsetof(DeviceEntry, statusIcon) == 304);
static_assert(offsetof(DeviceEntry, answered) == 308);
static_assert(offsetof(DeviceEntry, lastCommand) == 312);
static_assert(offsetof(DeviceEntry, protocolVersion) == 314);
static_assert(offsetof(DeviceEntry, interfaceVersion) == 316);
static_assert(offsetof(DeviceEntry, minorVersion) == 318);
static_assert(offsetof(DeviceEntry, firmwareState) == 320);
static_assert(offsetof(DeviceEntry, dhcpState) == 322);
static_assert(offsetof(DeviceEntry, capabilities) == 324);

// Zeroes every byte: the record becomes a free slot.
void ClearEntry(DeviceEntry& entry);

// Whether every byte of the record is zero.
bool IsFreeSlot(const DeviceEntry& entry);

// Capabilities of a switch whose reply did not report them: types 1 to 9 for interface
// version 1, types 1 to 10 for version 2, none for any other version.
void SetDefaultCapabilities(DeviceEntry& entry, uint16_t interfaceVersion);

// Stores a host-order address as dotted text in one of the record's address text fields.
void SetIpText(char (&field)[kIpTextSize], uint32_t hostOrder);

} // namespace nelumo
