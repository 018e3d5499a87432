#pragma once

#include <cstdint>

namespace nelumo {

// Attribute types. Each item on the wire is type (u16), length (u16, the whole item) and
// the value, all big-endian.
inline constexpr uint16_t ATTR_PRODUCT_NAME = 1;
inline constexpr uint16_t ATTR_SYSTEM_NAME = 2;
inline constexpr uint16_t ATTR_LOCATION = 3;
inline constexpr uint16_t ATTR_IP_ADDRESS = 4;
inline constexpr uint16_t ATTR_SUBNET_MASK = 5;
inline constexpr uint16_t ATTR_GATEWAY = 6;
inline constexpr uint16_t ATTR_TRAP_IP = 7;
inline constexpr uint16_t ATTR_NEW_PASSWORD = 8;
inline constexpr uint16_t ATTR_PASSWORD = 9;
inline constexpr uint16_t ATTR_DHCP = 10;
inline constexpr uint16_t ATTR_OPAQUE_21 = 21;
inline constexpr uint16_t ATTR_GROUP_INTERVAL = 22;
inline constexpr uint16_t ATTR_CAPABILITIES = 129;

// Size of an item's type and length fields.
inline constexpr uint16_t kAttributeHeaderSize = 4;

// Bit of a sendable type in the capability mask (word 0 of `capabilities`).
inline constexpr uint32_t AttributeMaskBit(uint16_t type) {
    return type >= 1 && type <= 32 ? uint32_t{1} << (type - 1) : 0;
}

// How a configuration request changes the switch's DHCP client.
enum DhcpChange : uint8_t {
    DHCP_UNCHANGED = 0,
    DHCP_TURNED_OFF = 1,
    DHCP_TURNED_ON = 2,
};

} // namespace nelumo
