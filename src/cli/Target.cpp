/*
 * Turns a text naming a switch into a Target. ParseMac brings the written MAC forms to 12
 * lowercase hex digits, and ParseTarget tries it first, then a dotted IPv4 address.
 */
#include "cli/Target.h"

#include <arpa/inet.h>

#include <cctype>

namespace nelumo::cli {

std::optional<std::string> ParseMac(std::string_view text) {
    std::string digits;
    if (text.size() == 17) {
        // The separator at index 2 must recur at 5, 8, 11 and 14, so mixing colons and dashes is
        // refused.
        const char separator = text[2];
        if (separator != ':' && separator != '-') {
            return std::nullopt;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            if (i % 3 == 2) {
                if (text[i] != separator) {
                    return std::nullopt;
                }
            } else {
                digits += text[i];
            }
        }
    } else if (text.size() == 12) {
        digits = text;
    } else {
        return std::nullopt;
    }
    for (char& c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digits;
}

std::optional<Target> ParseTarget(std::string_view text) {
    // Trying the MAC first loses no address: a dotted address holds dots, which no MAC form takes.
    if (const auto mac = ParseMac(text)) {
        return Target{Target::Kind::Mac, *mac};
    }
    // inet_pton takes exactly four decimal parts, none above 255, nothing else.
    const std::string address(text);
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
        return Target{Target::Kind::Address, address};
    }
    return std::nullopt;
}

} // namespace nelumo::cli
