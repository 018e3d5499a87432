/*
 * Turns hex text into bytes, and copies a record's raw memory into a byte vector.
 */
#include "support/Hex.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace nelumo::test {

namespace {

// Any other character gives -1, which Hex treats as malformed input.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    // Blanks and newlines only separate pairs; a pair must be two adjacent digits, so "0 9" or a
    // lone trailing digit throws.
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ' || c == '\n') {
            ++at;
        } else if (c == '\'') {
            const size_t close = text.find('\'', at + 1);
            if (close == std::string_view::npos) {
                throw std::invalid_argument("unterminated quote in: " + std::string(text));
            }
            // Characters between the quotes are copied as they are, with no escapes; an empty pair
            // of quotes adds nothing.
            bytes.insert(bytes.end(), text.begin() + at + 1, text.begin() + close);
            at = close + 1;
        } else {
            const int high = HexDigit(c);
            // The bound check makes a last character with no partner count as a bad digit rather
            // than reading past the end.
            const int low = at + 1 < text.size() ? HexDigit(text[at + 1]) : -1;
            if (high < 0 || low < 0) {
                throw std::invalid_argument("bad hex at " + std::to_string(at) +
                                            " in: " + std::string(text));
            }
            // For example "4e" gives 4 * 16 + 14 = 78.
            bytes.push_back(static_cast<uint8_t>(high * 16 + low));
            at += 2;
        }
    }
    return bytes;
}

std::vector<uint8_t> Image(const DeviceEntry& entry) {
    std::vector<uint8_t> bytes(sizeof entry);
    std::memcpy(bytes.data(), &entry, sizeof entry);
    return bytes;
}

} // namespace nelumo::test
