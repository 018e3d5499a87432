#pragma once

#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace nelumo::test {

using Bytes = std::vector<uint8_t>;

// Bytes written as two-digit hex numbers separated by blanks; 'text' in single quotes stands
// for its ASCII characters. Example: "00 09 00 07 'abc'".
Bytes Hex(std::string_view text);

// The 340 bytes of a record as they are held in memory and in the monitor list file.
Bytes Image(const DeviceEntry& entry);

} // namespace nelumo::test
