#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::agent {

// The reports a capture keeps; later ones are only counted. With kMaxIgmpBytes this keeps
// the answer line within what a control client reads.
inline constexpr size_t kMaxIgmpReports = 256;
// Bytes kept of each IGMP message (a version 1 or 2 report has 8).
inline constexpr size_t kMaxIgmpBytes = 64;

// One IGMP message seen on its way to the group.
struct IgmpReport {
    uint64_t atMs = 0;   // monotonic milliseconds when it was read
    uint32_t source = 0; // host order
    std::vector<uint8_t> bytes;
};

struct IgmpCapture {
    bool running = false;
    uint64_t count = 0;
    std::vector<IgmpReport> reports;
};

// Reads one IPv4 packet (from its IP header on). Returns true with the IGMP message in `out`
// (bytes, source) when the packet carries IGMP to `group` (host order); false for anything
// else, including fragments and packets whose headers do not fit their length.
bool ReadIgmpPacket(const uint8_t* packet, size_t n, uint32_t group, IgmpReport& out);

// Counts a report and keeps it while fewer than kMaxIgmpReports are kept.
void RecordIgmp(IgmpCapture& capture, IgmpReport report);

// "ok COUNT" and then, for each report kept, " MS SOURCE HEX": its arrival in monotonic
// milliseconds, the dotted sender and its bytes as lowercase hex digits.
std::string FormatIgmpReports(const IgmpCapture& capture);

} // namespace nelumo::agent
