#pragma once

#include <cstddef>

namespace nelumo {

// What the operator may type for a switch: system name, location and passwords take at most
// 20 characters (their record fields hold 20 and a zero byte); a password at least one.
inline constexpr size_t kMaxFieldLength = 20;
inline constexpr const char* kPasswordLengthMessage = "Password must be 1-20 characters long.";

} // namespace nelumo
