/*
 * Turns one switch event into a trap datagram: a protocol header filled from the switch's MAC and
 * interface version, then the four-byte address in network order, then the event text with no
 * terminating byte.
 */
#include "Trap.h"

#include "protocol/ByteOrder.h"
#include "protocol/Commands.h"

#include <algorithm>

namespace nelumo::agent {

Datagram BuildTrap(const SwitchConfig& sw, uint32_t about, std::string_view text,
                   uint32_t headerTag) {
    PacketHeader header;
    header.protocolVersion = kProtocolVersion;
    header.minorVersion = kMinorVersion;
    std::copy(sw.mac, sw.mac + 6, header.mac);
    header.interfaceVersion = sw.interfaceVersion;
    header.command = CMD_TRAP;
    header.headerTag = headerTag;
    // Cutting the text first keeps the buffer at most one datagram long.
    text = text.substr(0, kMaxTrapText);
    Datagram out(kHeaderSize + kTrapAddressSize + text.size());
    WriteHeader(header, out.data());
    StoreBe32(out.data() + kHeaderSize, about);
    std::copy(text.begin(), text.end(), out.begin() + kHeaderSize + kTrapAddressSize);
    return out;
}

} // namespace nelumo::agent
