#include "text/Utf8.h"

#include <cstdint>

namespace nelumo::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed sequence at the start of bytes, and its code point; 0 when
// the first byte does not start one.
size_t SequenceAt(std::string_view bytes, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::string Clean(std::string_view bytes, bool dropControls) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const size_t length = SequenceAt(bytes, codePoint);
        if (length == 0) {
            out += kReplacement;
            bytes.remove_prefix(1);
            continue;
        }
        if (dropControls && IsControl(codePoint)) {
            out += kReplacement;
        } else {
            out += bytes.substr(0, length);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

} // namespace

std::string ValidUtf8(std::string_view bytes) {
    return Clean(bytes, false);
}

std::string PrintableUtf8(std::string_view bytes) {
    return Clean(bytes, true);
}

size_t CodePointCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<uint8_t>(c) & 0xC0u) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace nelumo::text
