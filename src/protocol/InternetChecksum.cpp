/*
 * Sums the data as 16-bit words in a 32-bit total, folds the carries back into 16 bits and returns
 * the complement.
 */
#include "protocol/InternetChecksum.h"

#include <cstring>

namespace nelumo {

uint16_t InternetChecksum(const uint8_t* data, size_t n) {
    uint32_t sum = 0;
    size_t at = 0;
    for (; at + 1 < n; at += 2) {
        uint16_t word;
        std::memcpy(&word, data + at, sizeof word);
        sum += word;
    }
    if (at < n) {
        sum += data[at];
    }
    sum = (sum >> 16) + (sum & 0xFFFF);
    // The first fold can itself produce one more carry, so it is added a second time.
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}

} // namespace nelumo
