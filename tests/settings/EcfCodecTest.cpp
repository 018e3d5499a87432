/*
 * Checks the define.ecf character scramble, the modular inverse that undoes it, and the folded
 * 16-bit sum with its two-byte trailer, using worked values and a sweep over all 256 byte values.
 */
#include "settings/EcfCodec.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

TEST(EcfCodec, ScrambleIsAnInvertibleSubstitutionOfThePrintableRange) {
    for (int c = 0; c < 256; ++c) {
        uint8_t byte = static_cast<uint8_t>(c);
        EXPECT_EQ(UnscrambleChar(ScrambleChar(byte)), byte) << c;
        // Bytes outside 32..127, CR and LF among them, must pass through unchanged; every byte
        // inside the range must stay inside it.
        if (c < 32 || c > 127)
            EXPECT_EQ(ScrambleChar(byte), byte) << c;
        else
            EXPECT_TRUE(ScrambleChar(byte) >= 32 && ScrambleChar(byte) <= 127) << c;
    }
    EXPECT_EQ(ScrambleChar('\r'), '\r');
    EXPECT_EQ(ScrambleChar('\n'), '\n');
    // (('a' - 32) * 29 + 41) % 96 + 32
    EXPECT_EQ(ScrambleChar('a'), (65 * 29 + 41) % 96 + 32);
}

TEST(EcfCodec, ModInverse) {
    EXPECT_EQ(ModInverse(29), 53); // 29 * 53 = 1537 = 16 * 96 + 1
    EXPECT_EQ(ModInverse(5), 77);  // 5 * 77 = 385 = 4 * 96 + 1
    EXPECT_EQ(ModInverse(1), 1);
}

TEST(EcfCodec, FoldSumAndTrailer) {
    const uint8_t abc[5] = {'a', 'b', 'c', 0, 0};
    ASSERT_EQ(FoldSum(abc, 3), 39); // 294 = 0x126 folds to 0x26 + 1
    uint8_t trailer[2];
    ChecksumTrailer(FoldSum(abc, 3), trailer);
    // For a folded sum of 39 the trailer is expected to be 216 and 255; with it, the five bytes
    // fold to 255 (294 + 471 = 765 = 0x2FD, then 0xFD + 2).
    EXPECT_EQ(trailer[0], 216);
    EXPECT_EQ(trailer[1], 255);
    const uint8_t whole[5] = {'a', 'b', 'c', trailer[0], trailer[1]};
    EXPECT_EQ(FoldSum(whole, 5), 255);

    const uint8_t full[1] = {255};
    ChecksumTrailer(FoldSum(full, 1), trailer);
    EXPECT_EQ(trailer[0], 0);
    EXPECT_EQ(trailer[1], 255);

    // The 16-bit accumulator drops carries out of bit 15 before folding.
    uint8_t many[300];
    for (uint8_t& b : many)
        b = 255;
    // 300 * 255 = 76500 = 0x12AD4; dropping the carry leaves 0x2AD4, which folds to 0xD4 + 0x2A =
    // 254.
    EXPECT_EQ(FoldSum(many, 300), ((300 * 255) & 0xFF) + (((300 * 255) & 0xFFFF) >> 8));
    EXPECT_EQ(FoldSum(many, 0), 0);
}

} // namespace
} // namespace nelumo
