#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nelumo {

inline constexpr size_t kIgmpReportSize = 8;
// Version 1 in the high four bits, type 2 (membership report) in the low four.
inline constexpr uint8_t kIgmpV1MembershipReport = 0x12;

// The IGMP version 1 membership report for a group (host order): type, an unused byte, the
// Internet checksum over the 8 bytes, and the group address in network order.
std::array<uint8_t, kIgmpReportSize> BuildIgmpReport(uint32_t groupAddress);

} // namespace nelumo
