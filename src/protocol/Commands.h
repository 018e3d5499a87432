#pragma once

#include <cstdint>

namespace nelumo {

// Command codes of the header's `command` field.
inline constexpr uint16_t CMD_DISCOVER = 1;
inline constexpr uint16_t CMD_DISCOVER_REPLY = 2;
inline constexpr uint16_t CMD_SET_BROADCAST = 3;
inline constexpr uint16_t CMD_SET_BROADCAST_REPLY = 4;
inline constexpr uint16_t CMD_POLL = 5;
inline constexpr uint16_t CMD_SET_UNICAST = 7;
inline constexpr uint16_t CMD_SET_UNICAST_REPLY = 8;
inline constexpr uint16_t CMD_TRAP = 9;
inline constexpr uint16_t CMD_UPGRADE_TRIGGER = 10;
inline constexpr uint16_t CMD_UPGRADE_TRIGGER_REPLY = 11;
inline constexpr uint16_t CMD_NOT_CONFIGURABLE = 12;

// Result codes of a reply: the low four bits of the header's `status` field.
inline constexpr uint16_t STATUS_OK = 0;
inline constexpr uint16_t STATUS_PROTOCOL_VERSION = 1;
inline constexpr uint16_t STATUS_PASSWORD = 2;
inline constexpr uint16_t STATUS_COMMAND = 3;
inline constexpr uint16_t STATUS_PARAMETERS = 4;
inline constexpr uint16_t STATUS_ACL = 5;
inline constexpr uint16_t STATUS_DHCP_REFRESH = 6;

// The result code carried by a status field; its upper twelve bits mean nothing.
inline constexpr uint16_t StatusCode(uint16_t statusField) {
    return statusField & 0x000F;
}

// The text shown to the operator for a result code: nullptr for STATUS_OK, "Unknow error"
// for every code without a text of its own.
const char* StatusMessage(uint16_t code);

} // namespace nelumo
