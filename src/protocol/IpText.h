#pragma once

#include <cstddef>
#include <cstdint>

namespace nelumo {

// Room for the longest dotted address, "255.255.255.255", and its zero byte.
inline constexpr size_t kDottedTextSize = 16;

// Writes the dotted form of a host-order address (decimal, no leading zeros) and a zero byte
// into out, which holds at least kDottedTextSize bytes. Returns the number of characters.
size_t FormatIpText(uint32_t hostOrder, char* out);

} // namespace nelumo
