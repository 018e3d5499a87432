/*
 * Decodes UTF-8 one well-formed sequence at a time with SequenceAt, which the cleaning, quoting
 * and excerpt functions share. A byte that starts no such sequence is consumed alone and either
 * replaced by U+FFFD or escaped. Anything else is consumed as a whole sequence and kept, replaced
 * or escaped depending on its code point. Clean backs ValidUtf8 and PrintableUtf8, and TakeUnit
 * makes each unit of an Excerpt.
 */
#include "text/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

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
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; leads past
    // 0xF4 would exceed U+10FFFF.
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
    // A sequence cut off by the end of the text is rejected, so only its lead byte is replaced.
    if (bytes.size() < length) {
        return 0;
    }
    // Each continuation byte adds six bits. For E2 82 AC: 0x2, then (0x2<<6)|0x02 = 0x82, then
    // (0x82<<6)|0x2C = 0x20AC.
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms; for example, E0 80 80 decodes to 0, which is below
    // 0x800.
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
        // One replacement per bad byte; decoding then resumes at the very next byte.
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

// The first unit of an excerpt, taken off bytes: a code point as it is, a control character
// escaped, or a byte that starts no well-formed sequence escaped.
std::string TakeUnit(std::string_view& bytes) {
    char escaped[8];
    char32_t codePoint = 0;
    const size_t length = SequenceAt(bytes, codePoint);
    if (length == 0 || (length == 1 && IsControl(codePoint))) {
        // "\xHH" needs 5 bytes including the terminator, which fits in 8.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<uint8_t>(bytes[0]));
        bytes.remove_prefix(1);
        return escaped;
    }
    std::string unit(bytes.substr(0, length));
    // Only U+0080 to U+009F reach here, so four hex digits always fit the buffer.
    if (IsControl(codePoint)) {
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(codePoint));
        unit = escaped;
    }
    bytes.remove_prefix(length);
    return unit;
}

constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026

} // namespace

std::string QuotableUtf8(std::string_view bytes) {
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
        switch (codePoint) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(codePoint)) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
                out += escaped;
            } else {
                out += bytes.substr(0, length);
            }
        }
        bytes.remove_prefix(length);
    }
    return out;
}

// Tests single bytes only: C1 controls, which are two bytes in UTF-8, are not detected.
bool HasControlByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
    });
}

std::string QuotedExcerpt(std::string_view bytes) {
    return "\"" + Excerpt(bytes) + "\"";
}

std::string Excerpt(std::string_view bytes, size_t maxUnits, ExcerptFrom from) {
    if (from == ExcerptFrom::Start) {
        std::string out;
        // A stray byte counts as one unit, like a code point.
        for (size_t units = 0; units < maxUnits && !bytes.empty(); ++units) {
            out += TakeUnit(bytes);
        }
        // The ellipsis is added only when input remains after maxUnits units.
        if (!bytes.empty()) {
            out += kEllipsis;
        }
        return out;
    }
    // From the end: a unit takes at most 4 bytes, so the last maxUnits units lie in the last
    // 4 * maxUnits bytes; continuation bytes at the cut belong to a code point before it.
    const size_t window = std::min(bytes.size(), 4 * maxUnits);
    std::string_view tail = bytes.substr(bytes.size() - window);
    bool cut = window < bytes.size();
    // At most three continuation bytes can trail a cut lead, and they are skipped only when the
    // window really cut the text.
    for (int i = 0;
         i < 3 && cut && !tail.empty() && (static_cast<uint8_t>(tail[0]) & 0xC0u) == 0x80; ++i) {
        tail.remove_prefix(1);
    }
    std::vector<std::string> units;
    while (!tail.empty()) {
        units.push_back(TakeUnit(tail));
    }
    std::string out;
    // Stray bytes and one-byte characters can give more units than maxUnits. For example, 100
    // ASCII bytes with maxUnits 40 fit uncut in the window, yield 100 units, keep the last 40, and
    // are marked cut.
    if (units.size() > maxUnits) {
        units.erase(units.begin(), units.end() - static_cast<std::ptrdiff_t>(maxUnits));
        cut = true;
    }
    if (cut) {
        out += kEllipsis;
    }
    for (const std::string& unit : units) {
        out += unit;
    }
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    return Clean(bytes, false);
}

std::string PrintableUtf8(std::string_view bytes) {
    return Clean(bytes, true);
}

size_t CodePointCount(std::string_view utf8) {
    // Counts every byte that is not a continuation byte; on invalid input each stray lead byte is
    // counted too.
    size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<uint8_t>(c) & 0xC0u) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace nelumo::text
