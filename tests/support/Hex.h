#pragma once

#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace nelumo::test {

// Bytes written as two-digit hex numbers separated by blanks; 'text' in single quotes stands
// for its ASCII characters. Example: "00 09 00 07 'abc'". Throws std::invalid_argument on a
// malformed text.
std::vector<uint8_t> Hex(std::string_view text);

// The 340 bytes of a record as they are held in memory and in the monitor list file.
std::vector<uint8_t> Image(const DeviceEntry& entry);

} // namespace nelumo::test
