// The IGMP membership keeper's count, second by second on a fake clock, and its report.
#include "config/MembershipKeeper.h"
#include "config/IgmpReport.h"

#include "protocol/InternetChecksum.h"

#include <gtest/gtest.h>

#include <vector>

namespace nelumo {
namespace {

// The keeper's passes, one a second, with the flag and interval it reads at each pass; the
// seconds (from the start) at which a report leaves.
struct KeeperClock {
    MembershipCount count;
    int second = 0;
    std::vector<int> reports;

    void Run(int seconds, int flag, int interval) {
        for (int i = 0; i < seconds; ++i) {
            const bool counting = count.BeginPass(flag, interval);
            ++second; // the pass's second of sleep
            if (counting && count.EndPass(interval))
                reports.push_back(second);
        }
    }
};

TEST(MembershipCount, ReportsEveryIntervalWhileTheFlagIsOn) {
    KeeperClock clock;
    clock.Run(250, 1, 120);
    EXPECT_EQ(clock.reports, (std::vector<int>{120, 240}));
}

TEST(MembershipCount, TheFirstReportLeavesOneIntervalAfterSwitchingOn) {
    KeeperClock clock;
    clock.Run(50, 0, 120);
    clock.Run(200, 1, 120);
    EXPECT_EQ(clock.reports, (std::vector<int>{170}));
}

TEST(MembershipCount, ANewIntervalRestartsTheCount) {
    KeeperClock clock;
    clock.Run(200, 1, 300);
    clock.Run(200, 1, 150);
    EXPECT_EQ(clock.reports, (std::vector<int>{350}));
}

TEST(MembershipCount, TheFlagOffPausesTheCountWithoutResettingIt) {
    KeeperClock clock;
    clock.Run(100, 1, 120);
    clock.Run(1000, 0, 120);
    EXPECT_TRUE(clock.reports.empty());
    EXPECT_EQ(clock.count.SecondCount(), 100u);
    clock.Run(30, 1, 120);
    EXPECT_EQ(clock.reports, (std::vector<int>{1120}));
}

TEST(MembershipCount, IntervalZeroWithTheFlagOnSendsNothing) {
    KeeperClock clock;
    clock.Run(5000, 1, 0);
    EXPECT_TRUE(clock.reports.empty());
}

TEST(IgmpReport, AVersion1MembershipReportForTheGroup) {
    const auto report = BuildIgmpReport(0xEFFFFFFA); // 239.255.255.250
    EXPECT_EQ(std::vector<uint8_t>(report.begin(), report.end()),
              (std::vector<uint8_t>{0x12, 0x00, 0xFE, 0x04, 0xEF, 0xFF, 0xFF, 0xFA}));
    EXPECT_EQ(InternetChecksum(report.data(), report.size()), 0);
}

TEST(IgmpReport, TheShippedGroup) {
    const auto report = BuildIgmpReport(0xEFFF64C8); // 239.255.100.200
    EXPECT_EQ(std::vector<uint8_t>(report.begin(), report.end()),
              (std::vector<uint8_t>{0x12, 0x00, 0x99, 0x37, 0xEF, 0xFF, 0x64, 0xC8}));
    EXPECT_EQ(InternetChecksum(report.data(), report.size()), 0);
}

} // namespace
} // namespace nelumo
