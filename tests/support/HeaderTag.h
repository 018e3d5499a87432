#pragma once

#include <cstdint>

namespace nelumo::test {

// The header tag of the tests' settings, and of the datagrams and switches they make: the one
// of the shipped define.ecf ("NLMO"), so that a test that writes its settings as text
// ("tag=4e4c4d4f") and one that sets them field by field send and expect the same bytes.
// Other tags stay where a test means another one: the tag of every switch added by hand
// (25257376, a value of the program), the tags the fuzzers' seed corpora carry in their bytes
// (fuzz::kTag and the agent fuzzer's), and headers made to show where each byte goes.
inline constexpr uint32_t kTag = 0x4E4C4D4F;

} // namespace nelumo::test
