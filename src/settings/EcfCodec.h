#pragma once

#include <cstddef>
#include <cstdint>

namespace nelumo {

// define.ecf is scrambled byte by byte with an affine substitution modulo 96 over the
// printable range 32..127; all other bytes pass unchanged.
inline constexpr int kEcfMultiplier = 29;
inline constexpr int kEcfOffset = 41;

uint8_t ScrambleChar(uint8_t c);
uint8_t UnscrambleChar(uint8_t c);

// The inverse of m modulo 96 by the extended Euclidean algorithm.
int ModInverse(int m);

// The byte sum folded twice into 0..255; a whole define.ecf, trailer included, has 255.
int FoldSum(const uint8_t* bytes, size_t n);

// The two trailer bytes that bring a text whose FoldSum is s to a total of 255.
inline void ChecksumTrailer(int s, uint8_t trailer[2]) {
    trailer[0] = static_cast<uint8_t>(255 - s);
    trailer[1] = 255;
}

} // namespace nelumo
