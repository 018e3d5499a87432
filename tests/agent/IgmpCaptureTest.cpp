/*
 * Tests the IGMP capture. ReadIgmpPacket decides whether a raw IPv4 packet is an IGMP message to
 * one group, and if so copies the message and its source into an IgmpReport. RecordIgmp and
 * FormatIgmpReports then keep and list such reports in an IgmpCapture. The first test runs a table
 * of packets and expects a message only from valid IGMP to kGroup. The second records reports with
 * times and checks the listing and the cap of kMaxIgmpReports.
 */
#include "IgmpCapture.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;

constexpr uint32_t kGroup = 0xEFFF64C8; // 239.255.100.200

// IP header of 20 bytes from 198.51.100.1, protocol 2, to the group, around an IGMPv1 report.
constexpr const char* kReport = "45 00 00 1c 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 "
                                "12 00 99 37 ef ff 64 c8";

TEST(AgentIgmpCaptureTest, PacketsThatAreIgmpToTheGroup) {
    const struct {
        const char* name;
        std::string packet;
        std::string message; // empty: not taken
    } kCases[] = {
        {"a version 1 report", kReport, "12 00 99 37 ef ff 64 c8"},
        {"with options in the IP header and bytes after the packet",
         "46 00 00 20 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 94 04 00 00 "
         "12 00 99 37 ef ff 64 c8 ff ff",
         "12 00 99 37 ef ff 64 c8"},
        {"to another group",
         "45 00 00 1c 12 34 00 00 01 02 00 00 c6 33 64 01 e0 00 00 16 22 00 00 00 00 00 00 00", ""},
        {"UDP to the group",
         "45 00 00 1c 12 34 00 00 01 11 00 00 c6 33 64 01 ef ff 64 c8 12 00 99 37 ef ff 64 c8", ""},
        {"a fragment",
         "45 00 00 1c 12 34 20 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 12 00 99 37 ef ff 64 c8", ""},
        {"IPv6", "60 00 00 1c 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8", ""},
        {"total length beyond the bytes",
         "45 00 00 40 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 12 00 99 37", ""},
        {"header length beyond the total",
         "4f 00 00 1c 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 12 00 99 37 ef ff 64 c8", ""},
        {"header length below 20",
         "44 00 00 1c 12 34 00 00 01 02 00 00 c6 33 64 01 ef ff 64 c8 12 00 99 37 ef ff 64 c8", ""},
        {"shorter than a header", "45 00 00 1c 12 34", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto packet = Hex(c.packet);
        IgmpReport report;
        const bool taken = ReadIgmpPacket(packet.data(), packet.size(), kGroup, report);
        EXPECT_EQ(taken, !std::string(c.message).empty());
        if (taken) {
            // Only the IGMP message is kept. The IP header, its options and any bytes past the
            // total length are cut off, as the case with options and trailing bytes checks.
            EXPECT_EQ(report.bytes, Hex(c.message));
            EXPECT_EQ(report.source, 0xC6336401u);
        }
    }
}

TEST(AgentIgmpCaptureTest, ReportsAreCountedAndListed) {
    IgmpCapture capture;
    // An empty capture is listed as the count alone.
    EXPECT_EQ(FormatIgmpReports(capture), "ok 0");
    const auto packet = Hex(kReport);
    for (uint64_t at : {1500u, 121500u}) {
        IgmpReport report;
        ASSERT_TRUE(ReadIgmpPacket(packet.data(), packet.size(), kGroup, report));
        report.atMs = at;
        RecordIgmp(capture, report);
    }
    // Each report adds its time in milliseconds, its dotted source and the message in hex to the
    // line after the count.
    EXPECT_EQ(FormatIgmpReports(capture),
              "ok 2 1500 198.51.100.1 12009937efff64c8 121500 198.51.100.1 12009937efff64c8");
    // Past the kept ones only the count grows.
    for (size_t i = 2; i < kMaxIgmpReports + 5; ++i)
        RecordIgmp(capture, IgmpReport{});
    // The loop starts at 2 to count the two reports above, so RecordIgmp runs kMaxIgmpReports + 5
    // times in all. The count keeps every call, while the list stops growing at kMaxIgmpReports.
    EXPECT_EQ(capture.count, kMaxIgmpReports + 5);
    EXPECT_EQ(capture.reports.size(), kMaxIgmpReports);
}

} // namespace
} // namespace nelumo::agent
