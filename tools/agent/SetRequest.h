#pragma once

#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nelumo::agent {

// The attributes of a set request or an upgrade trigger, as far as a switch acts on them.
// Addresses in host order. Absent items stay empty.
struct SetRequest {
    std::optional<std::string> password; // the current password (type 9)
    std::optional<std::string> productName;
    std::optional<std::string> systemName;
    std::optional<std::string> location;
    std::optional<uint32_t> ip;
    std::optional<uint32_t> subnetMask;
    std::optional<uint32_t> gateway;
    std::optional<uint32_t> trapIp;
    std::optional<std::string> newPassword;
    std::optional<uint16_t> dhcp;
    std::optional<int32_t> groupInterval;
};

// Reads the attribute list that follows a request's header (n bytes). Items of types the
// switch does not set are skipped by their length; a later item of a type replaces an earlier
// one. Returns false for a malformed list: an item shorter than its own type and length, one
// that runs past the end, an address or group interval whose value is not 4 bytes, or a DHCP
// value whose width does not suit the switch's interface version (one byte for version 1,
// else two).
bool ParseSetAttributes(const uint8_t* data, size_t n, uint16_t interfaceVersion, SetRequest& out);

// Whether the request carries the switch's password. A switch whose capability mask lacks
// the password bit takes requests without one.
bool PasswordAccepted(const SwitchConfig& sw, const SetRequest& request);

// Whether a switch may take this address: inside the lab's ranges, and neither the network,
// its broadcast address nor the workstation (.1).
bool IsAssignableAddress(uint32_t hostOrder);

// Decides whether a switch may move to a new address, and gets the network ready for it.
// Returns false when the address is taken.
using AddressClaim = std::function<bool(uint32_t address)>;

// Carries out a set request on sw: every item whose bit is set in capability word 0 is
// applied, the others are ignored. Returns STATUS_OK, or STATUS_PARAMETERS when a value is
// refused, and then nothing has changed. Refused: texts longer than the switch's fields, an
// empty new password, an address the switch may not take, a mask that is zero or not
// contiguous, a trap receiver outside the lab's ranges other than 0.0.0.0, a group interval
// other than 0 or 120 to 1225. While the switch's DHCP client is on (after the request), an
// IP address, mask or gateway of 0.0.0.0 keeps the current value: a pretend DHCP server hands
// out the same lease. claimAddress is asked last, only for a new address; null takes any.
uint16_t ApplySetRequest(SwitchConfig& sw, const SetRequest& request,
                         const AddressClaim& claimAddress);

} // namespace nelumo::agent
