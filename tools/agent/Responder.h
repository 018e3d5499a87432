#pragma once

#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nelumo::agent {

// The command of a switch's answer to a poll. The program reads any reply code it does not
// single out as a device report; 6 sits between the request codes and is used by nothing else.
inline constexpr uint16_t CMD_POLL_REPLY = 6;

using Datagram = std::vector<uint8_t>;

// What switch sw sends back for one received datagram of `length` bytes: empty when it stays
// silent (a short datagram, a foreign tag, a command it does not answer, the silent fault or
// the control channel's "silent").
// headerTag is the tag of define.ecf. A request may change the switch's settings.
Datagram Respond(SwitchConfig& sw, const uint8_t* datagram, size_t length, uint32_t headerTag);

// A report of sw under the given reply command: the header with the switch's versions, MAC,
// status 0 and the echoed sequence, then its attributes. A switch that is not configurable
// sends CMD_NOT_CONFIGURABLE and one with a protocol version other than 2 a bare header.
// The switch's fault is applied.
Datagram BuildReport(const SwitchConfig& sw, uint16_t command, uint16_t sequence,
                     uint32_t headerTag);

// Name of a request command the switch knows, for the log; nullptr for any other command.
const char* RequestName(uint16_t command);

} // namespace nelumo::agent
