#pragma once

#include <cstddef>
#include <cstdint>

namespace nelumo {

// Every datagram starts with this 40-byte header; its integers are big-endian on the wire.
inline constexpr size_t kHeaderSize = 40;

// Largest datagram the program sends or reads, header included.
inline constexpr size_t kMaxDatagramSize = 1500;

// The protocol version this program implements, shown as "2.001.003". Replies must carry
// kMinorVersion. Requests carry kProtocolVersion with minor and interface version 0, except
// the DHCP refresh request, which carries the whole triple.
inline constexpr uint16_t kProtocolVersion = 2;
inline constexpr uint16_t kMinorVersion = 1;
inline constexpr uint16_t kInterfaceVersion = 3;

// The header's fields in host order. The two reserved runs (offsets 20 and 28) are not
// kept: they are written as zero and ignored when read.
struct PacketHeader {
    uint16_t protocolVersion = 0;
    uint16_t minorVersion = 0;
    uint8_t mac[6] = {};
    uint16_t interfaceVersion = 0;
    uint16_t command = 0;
    uint16_t status = 0;
    uint32_t headerTag = 0;
    uint16_t sequence = 0;
};

// Reads the header from the first bytes of a datagram of `length` bytes. A datagram shorter
// than the header reads as if zero bytes followed it. Returns whether the whole header was
// present (length >= kHeaderSize).
bool ReadHeader(const uint8_t* data, size_t length, PacketHeader& out);

// Whether a received header is one this program reads on: it carries the settings' tag and
// kMinorVersion. The window's receive path drops any other datagram unread, and the watcher
// counts it as malformed.
bool IsAcceptedHeader(const PacketHeader& header, uint32_t headerTag);

// Writes the 40 header bytes, reserved bytes zero.
void WriteHeader(const PacketHeader& header, uint8_t out[kHeaderSize]);

// Writes the header of a discovery or poll request (version 2.000.000, no MAC, sequence 0)
// and returns kHeaderSize.
size_t BuildHeader(uint8_t* out, uint16_t command, uint32_t headerTag);

// Header of a configuration, password, DHCP refresh or upgrade trigger request with version
// 2.000.000; the sender adds the target's MAC and the sequence counter (and, for the DHCP
// refresh, the minor and interface version).
PacketHeader RequestHeader(uint16_t command, uint32_t headerTag);

} // namespace nelumo
