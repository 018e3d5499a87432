#pragma once

#include "SetRequest.h"
#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>

namespace nelumo::agent {

// The command of a switch's answer to a poll. The program reads any reply code it does not
// single out as a device report; 6 sits between the request codes and is used by nothing else.
inline constexpr uint16_t CMD_POLL_REPLY = 6;

// What a switch needs besides the request to answer it.
struct RequestContext {
    uint32_t headerTag = 0; // the tag of define.ecf
    uint64_t nowMs = 0;     // monotonic milliseconds, for restarts
    // The request came by broadcast or to the group, not to the switch's own address: a set
    // request by address is then only for the switch whose MAC it carries.
    bool shared = false;
    // Asked before a set request moves the switch to a new address; null takes any address.
    AddressClaim claimAddress;
};

// What switch sw sends back for one received datagram of `length` bytes: empty when it stays
// silent (a short datagram, a foreign tag, a command it does not answer, a request by MAC for
// another switch (3 and 10 always, 7 when shared), a restart, the silent fault or the control
// channel's "silent"). A request may change the switch's settings; it is kept as the switch's last
// request when the switch takes it as its own.
Datagram Respond(SwitchConfig& sw, const uint8_t* datagram, size_t length,
                 const RequestContext& context);

// A report of sw under the given reply command: the header with the switch's versions, MAC,
// the status and the echoed sequence, then its attributes. A switch that is not configurable
// sends CMD_NOT_CONFIGURABLE and one with a protocol version other than 2 a bare header.
// The switch's fault is applied.
Datagram BuildReport(const SwitchConfig& sw, uint16_t command, uint16_t sequence,
                     uint32_t headerTag, uint16_t status = 0);

// Name of a request command the switch knows, for the log; nullptr for any other command.
const char* RequestName(uint16_t command);

} // namespace nelumo::agent
