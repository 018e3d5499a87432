/*
 * Decodes a define.ecf image into EcfSettings. The checksum is checked on the raw bytes. Then line
 * breaks and the trailer are removed and the rest is unscrambled. Each setting is read, in order,
 * from a fixed-width field after the k-th "=".
 */
#include "settings/EcfSettings.h"

#include "settings/AddressChecks.h"
#include "settings/EcfCodec.h"

#include <cstring>
#include <string_view>

namespace nelumo {

void EcfSettings::SetBasePort(uint16_t base) {
    basePort = base;
    // The other ports follow from the base with 16-bit wrap: base 5000 gives 5001, 5002 and 5006.
    unicastPort = static_cast<uint16_t>(base + 1);
    agentPort = static_cast<uint16_t>(base + 2);
    groupPort = static_cast<uint16_t>(base + 6);
}

void EcfSettings::Clear() {
    headerTag = 0;
    SetBasePort(0);
    std::memset(groupAddress, 0, sizeof groupAddress);
    multicast_interface_on_off = 0;
    multicast_timer_flag = 0;
    multicast_timer = 0;
}

namespace {

// The unscrambled text: CR LF pairs cut out, the trailer dropped.
struct EcfText {
    char bytes[kEcfLoadLimit] = {};
    size_t length = 0;

    // The width characters after the k-th "=" (k from 1), fewer when the text ends.
    std::string_view ValueAfter(int k, size_t width) const {
        int seen = 0;
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] == '=' && ++seen == k) {
                size_t start = i + 1;
                // A value cut off by the end of the text comes back short rather than being read
                // past length.
                size_t count = width < length - start ? width : length - start;
                return {bytes + start, count};
            }
        }
        return {};
    }
};

EcfText Unscramble(const uint8_t* image, size_t n) {
    EcfText text;
    for (size_t i = 0; i < n; ++i) {
        // CR and LF lie outside the printable range, so they pass through scrambling unchanged,
        // and line breaks can be removed before unscrambling.
        if (image[i] == '\r' && i + 1 < n && image[i + 1] == '\n') {
            ++i;
            continue;
        }
        text.bytes[text.length++] = static_cast<char>(image[i]);
    }
    // The last two bytes left are taken as the checksum trailer.
    text.length = text.length >= 2 ? text.length - 2 : 0;
    for (size_t i = 0; i < text.length; ++i)
        text.bytes[i] = static_cast<char>(UnscrambleChar(static_cast<uint8_t>(text.bytes[i])));
    return text;
}

// Hex digits into a big-endian number of width / 2 bytes; 0 when a character is not a
// hex digit.
uint32_t HexValue(std::string_view digits, size_t width) {
    uint8_t bytes[4] = {};
    if (!ParseHexText(digits, bytes))
        return 0;
    uint32_t value = 0;
    // Only the first width / 2 bytes form the value: "1F90" with width 4 gives 0x1F90.
    for (size_t i = 0; i < width / 2; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The value of the leading decimal digits; 0 when there are none.
int DecimalValue(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        // Stops at the first non-digit: "12;" yields 12.
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

int ParseEcfImage(const uint8_t* image, size_t n, EcfSettings& settings) {
    // Both checks come before any field is written, so a rejected image leaves settings as they
    // were.
    if (n > kEcfLoadLimit || FoldSum(image, n) != 255)
        return -1;
    const EcfText text = Unscramble(image, n);

    settings.headerTag = HexValue(text.ValueAfter(1, 8), 8);
    settings.SetBasePort(static_cast<uint16_t>(HexValue(text.ValueAfter(2, 4), 4)));
    std::string_view group = text.ValueAfter(3, 15);
    std::memset(settings.groupAddress, 0, sizeof settings.groupAddress);
    group.copy(settings.groupAddress, group.size());
    settings.multicast_interface_on_off = DecimalValue(text.ValueAfter(4, 1));
    settings.multicast_timer_flag = DecimalValue(text.ValueAfter(5, 1));
    // The sixth value is the digit count of the seventh, so a width of 0 reads the timer as 0.
    size_t timerWidth = static_cast<size_t>(DecimalValue(text.ValueAfter(6, 1)));
    settings.multicast_timer = DecimalValue(text.ValueAfter(7, timerWidth));
    // Missing "=" entries read as empty and give zero values rather than an error.
    return 0;
}

} // namespace nelumo
