#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nelumo::cli {

// The switch a command is for, named by its MAC or by its IPv4 address.
struct Target {
    enum class Kind { Mac, Address };
    Kind kind = Kind::Mac;
    // A MAC as the lists show it, 12 lowercase hex digits; an address in dotted form.
    std::string text;
    bool operator==(const Target&) const = default;
};

// A MAC in any of the forms people write it: 12 hex digits, or six pairs separated by
// colons or by dashes, in either case. Gives 12 lowercase hex digits.
std::optional<std::string> ParseMac(std::string_view text);

// A MAC (as ParseMac) or an IPv4 address in dotted form with four decimal parts.
std::optional<Target> ParseTarget(std::string_view text);

} // namespace nelumo::cli
