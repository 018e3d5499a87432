/*
 * Checks the ones'-complement checksum by the bytes it occupies in memory, which is the form
 * copied into a message. For example, FF FF FF sums as FFFF plus FF00, with the odd byte padded by
 * zero; 1FEFF then folds to FF00 and complements to 00FF.
 */
#include "protocol/InternetChecksum.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nelumo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;

// Copies the value as it lies in memory, with no byte swap.
Bytes Stored(uint16_t checksum) {
    Bytes bytes(2);
    std::memcpy(bytes.data(), &checksum, 2);
    return bytes;
}

TEST(InternetChecksumTest, StoredChecksumBytes) {
    const struct {
        const char* name;
        const char* data;
        const char* stored;
    } kCases[] = {
        {"one word", "00 01", "FF FE"},
        {"odd byte", "01 02 03", "FB FD"},
        {"nothing", "", "FF FF"},
        {"odd byte with carry", "FF FF FF", "00 FF"},
        {"carry needs second fold", "FF FF FF FF 01 00", "FE FF"},
        {"IGMPv1 report", "12 00 00 00 E0 00 00 FB", "0D 04"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes data = Hex(c.data);
        EXPECT_EQ(Stored(InternetChecksum(data.data(), data.size())), Hex(c.stored));
    }
}

TEST(InternetChecksumTest, MessageHoldingItsChecksumSumsToZero) {
    Bytes report = Hex("12 00 00 00 E0 00 00 FB");
    const uint16_t checksum = InternetChecksum(report.data(), report.size());
    // The checksum goes into the zero bytes at offset 2, and summing again must give zero, which
    // is how a receiver checks a message.
    std::memcpy(report.data() + 2, &checksum, sizeof checksum);
    EXPECT_EQ(InternetChecksum(report.data(), report.size()), 0);
}

} // namespace
} // namespace nelumo
