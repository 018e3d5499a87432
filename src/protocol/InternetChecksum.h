#pragma once

#include <cstddef>
#include <cstdint>

namespace nelumo {

// The RFC 1071 one's-complement checksum of n bytes. Words are read in the machine's byte
// order, so the caller stores the result into the message with memcpy, not with a
// big-endian store. A message that holds its own checksum sums to 0.
uint16_t InternetChecksum(const uint8_t* data, size_t n);

} // namespace nelumo
