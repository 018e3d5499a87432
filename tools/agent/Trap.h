#pragma once

#include "Responder.h"
#include "SwitchConfig.h"
#include "protocol/PacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo::agent {

// Bytes of the trap payload before the event text: the address the trap is about.
inline constexpr size_t kTrapAddressSize = 4;

// Longest event text that fits one datagram.
inline constexpr size_t kMaxTrapText = kMaxDatagramSize - kHeaderSize - kTrapAddressSize;

// A trap from switch sw about the host-order address `about`: header version 2.1 with the
// switch's MAC and interface version, command 9, status 0, the tag and sequence 0; then
// `about` in network order and the text's bytes, without a terminating zero (the receiver
// ends the text at the end of the datagram). A text longer than kMaxTrapText is cut there.
// The switch's reply faults do not touch its traps.
Datagram BuildTrap(const SwitchConfig& sw, uint32_t about, std::string_view text,
                   uint32_t headerTag);

} // namespace nelumo::agent
