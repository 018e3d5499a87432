/*
 * Translates the fixed 40-byte datagram header between its big-endian wire form and PacketHeader,
 * with each field read or written at a fixed offset. ReadHeader pads short input with zeros.
 * WriteHeader zeroes the whole block first, so bytes no field covers go out as zero. BuildHeader
 * and RequestHeader fill in the defaults for outgoing requests.
 */
#include "protocol/PacketHeader.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace nelumo {

namespace {

// Field offsets on the wire.
constexpr size_t kProtocolVersionAt = 0;
constexpr size_t kMinorVersionAt = 2;
constexpr size_t kMacAt = 4;
constexpr size_t kInterfaceVersionAt = 10;
constexpr size_t kCommandAt = 12;
constexpr size_t kStatusAt = 14;
constexpr size_t kHeaderTagAt = 16;
constexpr size_t kSequenceAt = 26;

} // namespace

bool ReadHeader(const uint8_t* data, size_t length, PacketHeader& out) {
    // Copy what arrived into a zeroed block so that a short datagram reads as zero-padded.
    uint8_t block[kHeaderSize] = {};
    // present caps the copy at the header size, so a longer datagram gives only its first 40
    // bytes.
    const size_t present = std::min(length, kHeaderSize);
    if (present > 0) {
        std::memcpy(block, data, present);
    }
    out.protocolVersion = LoadBe16(block + kProtocolVersionAt);
    out.minorVersion = LoadBe16(block + kMinorVersionAt);
    std::memcpy(out.mac, block + kMacAt, sizeof out.mac);
    out.interfaceVersion = LoadBe16(block + kInterfaceVersionAt);
    out.command = LoadBe16(block + kCommandAt);
    out.status = LoadBe16(block + kStatusAt);
    out.headerTag = LoadBe32(block + kHeaderTagAt);
    out.sequence = LoadBe16(block + kSequenceAt);
    // out is filled even when this is false; callers that need a whole header check the result.
    return length >= kHeaderSize;
}

bool IsAcceptedHeader(const PacketHeader& header, uint32_t headerTag) {
    // Neither the protocol version nor the command is compared.
    return header.headerTag == headerTag && header.minorVersion == kMinorVersion;
}

void WriteHeader(const PacketHeader& header, uint8_t out[kHeaderSize]) {
    // Zeroing first is what puts zero into the bytes no field covers.
    std::memset(out, 0, kHeaderSize);
    StoreBe16(out + kProtocolVersionAt, header.protocolVersion);
    StoreBe16(out + kMinorVersionAt, header.minorVersion);
    std::memcpy(out + kMacAt, header.mac, sizeof header.mac);
    StoreBe16(out + kInterfaceVersionAt, header.interfaceVersion);
    StoreBe16(out + kCommandAt, header.command);
    StoreBe16(out + kStatusAt, header.status);
    StoreBe32(out + kHeaderTagAt, header.headerTag);
    StoreBe16(out + kSequenceAt, header.sequence);
}

size_t BuildHeader(uint8_t* out, uint16_t command, uint32_t headerTag) {
    WriteHeader(RequestHeader(command, headerTag), out);
    return kHeaderSize;
}

PacketHeader RequestHeader(uint16_t command, uint32_t headerTag) {
    // Default members leave minor and interface version, MAC, status and sequence at zero.
    PacketHeader header;
    header.protocolVersion = kProtocolVersion;
    header.command = command;
    header.headerTag = headerTag;
    return header;
}

} // namespace nelumo
