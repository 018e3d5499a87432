/*
 * Turns the test notation described in HexBytes.h into bytes. One pass over the text skips blanks,
 * copies quoted runs as they stand and turns each pair of hex digits into a byte through Nibble.
 * Malformed text throws std::invalid_argument.
 */
#include "HexBytes.h"

#include <stdexcept>
#include <string>

namespace nelumo::agent::test {

namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument(std::string("not a hex digit: ") + c);
}

} // namespace

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                throw std::invalid_argument("unclosed quote");
            bytes.insert(bytes.end(), text.begin() + i + 1, text.begin() + close);
            i = close + 1;
        } else {
            if (i + 1 >= text.size())
                throw std::invalid_argument("odd hex digit");
            // Digits must sit next to each other: "4e" gives 4 << 4 | 14 = 0x4e, while "4 e"
            // throws because the blank reaches Nibble.
            bytes.push_back(static_cast<uint8_t>(Nibble(text[i]) << 4 | Nibble(text[i + 1])));
            i += 2;
        }
    }
    return bytes;
}

} // namespace nelumo::agent::test
