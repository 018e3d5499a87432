#include "config/IgmpReport.h"

#include "protocol/ByteOrder.h"
#include "protocol/InternetChecksum.h"

#include <cstring>

namespace nelumo {

std::array<uint8_t, kIgmpReportSize> BuildIgmpReport(uint32_t groupAddress) {
    std::array<uint8_t, kIgmpReportSize> report{};
    report[0] = kIgmpV1MembershipReport;
    StoreBe32(report.data() + 4, groupAddress);
    // The checksum is summed in the machine's byte order and stored back the same way.
    const uint16_t checksum = InternetChecksum(report.data(), report.size());
    std::memcpy(report.data() + 2, &checksum, sizeof checksum);
    return report;
}

} // namespace nelumo
