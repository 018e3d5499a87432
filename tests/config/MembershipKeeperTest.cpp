// The IGMP membership keeper's count, second by second on a fake clock, and its report.
#include "config/MembershipKeeper.h"
#include "config/IgmpReport.h"

#include "protocol/InternetChecksum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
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

// Counts the reports the keeper sends, from its thread. The send of report number holdAt
// waits until the test lets it go, so that the test can change the settings while the
// keeper is in the middle of a pass.
class CountingSender : public IgmpSender {
public:
    explicit CountingSender(int holdAt = 0) : holdAt_(holdAt) {}

    bool Open() override {
        const std::lock_guard lock(lock_);
        opened_ = true;
        changed_.notify_all();
        return true;
    }
    bool Send(const uint8_t*, size_t, uint32_t, int) override {
        std::unique_lock lock(lock_);
        ++sent_;
        changed_.notify_all();
        if (sent_ == holdAt_) {
            changed_.wait_for(lock, kBound, [&] { return released_; });
        }
        return true;
    }
    void Close() override {}
    // True once the keeper's thread opened its socket, as it does first, within the time.
    bool WaitForOpen(std::chrono::milliseconds within) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, within, [&] { return opened_; });
    }
    // True once `count` reports went out within the time.
    bool WaitFor(int count, std::chrono::milliseconds within) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, within, [&] { return sent_ >= count; });
    }
    int Sent() {
        const std::lock_guard lock(lock_);
        return sent_;
    }
    // Lets the held send return.
    void Release() {
        const std::lock_guard lock(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // A held send returns by itself after this, so that a failed case cannot hang the keeper.
    static constexpr std::chrono::seconds kBound{30};

    const int holdAt_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool opened_ = false;
    bool released_ = false;
    int sent_ = 0;
};

// A keeper that started without an interval sleeps until it is told of one, then reports at
// that interval; told that the flag is off again, it stops reporting.
TEST(MembershipKeeper, ReportsFromTheMomentItIsGivenAnInterval) {
    EcfSettings settings;
    std::snprintf(settings.groupAddress, sizeof settings.groupAddress, "239.255.100.200");
    // The second report is held until the flag is off: the keeper is then in the middle of
    // a counting pass, and no pass under way can send a report after the test looks.
    CountingSender sender(/*holdAt=*/2);
    MembershipKeeper keeper(settings, sender);
    keeper.Start();
    // The keeper opens its socket as it starts, then reads the settings: no interval, so it
    // sleeps until it is told.
    ASSERT_TRUE(sender.WaitForOpen(std::chrono::seconds(10)));

    settings.multicast_timer = 1;
    settings.multicast_timer_flag = 1;
    keeper.SettingsChanged();
    EXPECT_TRUE(sender.WaitFor(2, std::chrono::seconds(10)));

    settings.multicast_timer_flag = 0;
    keeper.SettingsChanged();
    sender.Release();
    const int sent = sender.Sent();
    EXPECT_FALSE(sender.WaitFor(sent + 1, std::chrono::milliseconds(2500)));
    keeper.Stop();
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
