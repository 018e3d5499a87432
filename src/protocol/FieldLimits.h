#pragma once

#include "protocol/DeviceEntry.h"

#include <cstddef>

namespace nelumo {

// What the operator may type for a switch: system name, location and passwords take at most
// 20 characters (their record fields hold 20 and a zero byte); a password at least one.
inline constexpr size_t kMaxFieldLength = 20;
inline constexpr const char* kPasswordLengthMessage = "Password must be 1-20 characters long.";

// What a set request carries of a text at most: its record field without the zero byte. The
// window's fields stop at kMaxFieldLength; the command line, which takes any text, is held
// to these.
inline constexpr size_t kMaxSystemNameBytes = kSystemNameSize - 1;
inline constexpr size_t kMaxLocationBytes = kLocationSize - 1;

} // namespace nelumo
