/*
 * Implements the byte substitution used for define.ecf and its folded byte-sum checksum.
 */
#include "settings/EcfCodec.h"

namespace nelumo {

namespace {
bool Printable(uint8_t c) {
    return c >= 32 && c <= 127;
}
} // namespace

uint8_t ScrambleChar(uint8_t c) {
    if (!Printable(c))
        return c;
    // Shifts a printable code to 0..95 and maps it to (x * multiplier + offset) mod 96, so the 96
    // codes map onto themselves.
    return static_cast<uint8_t>(((c - 32) * kEcfMultiplier + kEcfOffset) % 96 + 32);
}

uint8_t UnscrambleChar(uint8_t c) {
    if (!Printable(c))
        return c;
    const int inverse = ModInverse(kEcfMultiplier);
    // Undoing the scramble means computing y * inverse + (96 - offset) * inverse, taken mod 96.
    const int shift = ((96 - kEcfOffset) * inverse) % 96;
    return static_cast<uint8_t>(((c - 32) * inverse + shift) % 96 + 32);
}

// For example, m = 5 returns 77, since 5 * 77 = 385 = 4 * 96 + 1. The result is an inverse only
// when m shares no factor with 96.
int ModInverse(int m) {
    int previousRemainder = 96, remainder = m;
    int previousCoefficient = 0, coefficient = 1;
    while (remainder != 0) {
        int quotient = previousRemainder / remainder;
        int nextRemainder = previousRemainder % remainder;
        int nextCoefficient = previousCoefficient - quotient * coefficient;
        previousRemainder = remainder;
        remainder = nextRemainder;
        previousCoefficient = coefficient;
        coefficient = nextCoefficient;
    }
    // previousRemainder is the last nonzero remainder; its coefficient is the inverse.
    return previousCoefficient < 0 ? previousCoefficient + 96 : previousCoefficient;
}

int FoldSum(const uint8_t* bytes, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    // Adding the high byte into the low byte twice keeps the result in 0..255: a sum of 0x01FF
    // gives 0x100, then 1.
    int s1 = (sum & 255) + (sum >> 8);
    int s2 = (s1 & 255) + (s1 >> 8);
    return s2;
}

} // namespace nelumo
