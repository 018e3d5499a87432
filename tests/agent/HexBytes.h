#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nelumo::agent::test {

// Bytes written as two-digit hex numbers separated by blanks; 'text' in single quotes stands
// for its ASCII characters. Example: "00 01 00 05 'P'".
std::vector<uint8_t> Hex(std::string_view text);

} // namespace nelumo::agent::test
