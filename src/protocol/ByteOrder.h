/*
 * Converts between big-endian wire bytes and host integers one byte at a time, so results depend
 * neither on the host's byte order nor on pointer alignment; none of these functions checks
 * bounds.
 */
#pragma once

#include <cstdint>

namespace nelumo {

// Big-endian loads and stores for the wire. Callers check the bounds first.

inline uint16_t LoadBe16(const uint8_t* p) {
    // Bytes 0x01 0x02 load as 0x0102, which is 258.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t LoadBe32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void StoreBe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void StoreBe32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

} // namespace nelumo
