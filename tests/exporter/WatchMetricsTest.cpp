#include "exporter/WatchMetrics.h"

#include "support/Golden.h"

#include <gtest/gtest.h>
#include <prometheus/text_serializer.h>

#include <sstream>
#include <string>
#include <vector>

namespace nelumo::exporter {
namespace {

std::string Exposition(const WatchMetrics& metrics) {
    return prometheus::TextSerializer().Serialize(metrics.Collect());
}

// The lines of the series of switches, without HELP and TYPE.
std::vector<std::string> SwitchLines(const WatchMetrics& metrics) {
    std::istringstream in(Exposition(metrics));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The times of day of the last replies are the exposition's test.
        if (line.rfind("nelumo_switch_last_reply_timestamp_seconds", 0) == 0) {
            continue;
        }
        if (line.rfind("nelumo_switch_", 0) == 0 || line.rfind("nelumo_traps_total", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

using Clock = WatchMetrics::Clock;

// The moment the tests' scrapes are made at.
const Clock::time_point kScrapeTime = Clock::time_point() + std::chrono::hours(1);

Clock::time_point ScrapeTime() {
    return kScrapeTime;
}

// The time of day of the scrapes: 2027-01-15 08:00:00 UTC.
std::chrono::system_clock::time_point WallTime() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1800000000));
}

Clock::time_point SecondsBefore(double seconds) {
    return kScrapeTime -
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

SwitchSample Core() {
    return {"198.51.100.10", "0011223344aa", "GS108", "core", "1.02", true, 0, SecondsBefore(2.5)};
}

SwitchSample Hall() {
    return {"198.51.100.11", "0011223344bb", "GS116", "hall \"B\" \\ caf\xE9",
            "1.00",          false,          4,       SecondsBefore(75)};
}

TEST(WatchMetrics, ExpositionOfTwoSwitchesAndTheWatchersCounters) {
    WatchMetrics metrics("2.05", {"malformed", "unknown_sender"}, ScrapeTime, WallTime);
    metrics.SetRevision("0123456789ab");
    // Loaded at start, then a reload failed: the time of the last success stays.
    metrics.NoteListLoad(true);
    metrics.NoteListLoad(false);
    SwitchSample silent{"198.51.100.12", "", "", "", "", false, 3, std::nullopt};
    metrics.UpdateSwitches({Hall(), Core(), silent});
    EXPECT_TRUE(metrics.CountTrap("198.51.100.10"));
    EXPECT_TRUE(metrics.CountTrap("198.51.100.10"));
    EXPECT_FALSE(metrics.CountTrap("198.51.100.99")); // not listed: no series of its own
    for (int i = 0; i < 3; ++i) {
        metrics.CountDatagramReceived();
    }
    metrics.CountDatagramDropped("malformed");
    metrics.CountPollSent();
    metrics.CountPollSent();

    // Families by name, series by labels; the invalid byte of the name becomes U+FFFD and
    // the quotes and the backslash are escaped. A switch that never answered has no time of
    // a last reply; the list's failed reload keeps the time of its last load.
    EXPECT_TRUE(
        test::SameAsGolden(Exposition(metrics), "exporter/two-switches-and-a-silent-one.prom"));
}

TEST(WatchMetrics, SeriesFollowTheListAsSwitchesChangeAndLeave) {
    WatchMetrics metrics("2.05", {}, ScrapeTime);
    metrics.UpdateSwitches({Core(), Hall()});
    metrics.CountTrap("198.51.100.10");
    metrics.CountTrap("198.51.100.11");

    // The core switch is renamed and upgraded: only its info series is replaced, its trap
    // count stays. The hall switch moves to another address: a new set of series, counting
    // from 0. An address listed twice is one switch: its first entry counts.
    SwitchSample core = Core();
    core.systemName = "core-1";
    core.firmwareVersion = "1.03";
    core.unansweredPolls = 1;
    SwitchSample hall = Hall();
    hall.address = "198.51.100.21";
    hall.systemName = "hall";
    SwitchSample hallAgain = hall;
    hallAgain.mac = "0011223344cc";
    metrics.UpdateSwitches({core, hall, hallAgain});
    EXPECT_FALSE(metrics.CountTrap("198.51.100.11"));
    EXPECT_EQ(SwitchLines(metrics),
              (std::vector<std::string>{
                  "nelumo_switch_info{address=\"198.51.100.10\",firmware_version=\"1.03\","
                  "mac=\"0011223344aa\",product=\"GS108\",protocol_version=\"1.03\",system_name="
                  "\"core-1\"} 1",
                  "nelumo_switch_info{address=\"198.51.100.21\",firmware_version=\"1.00\","
                  "mac=\"0011223344bb\",product=\"GS116\",protocol_version=\"1.00\",system_name="
                  "\"hall\"} 1",
                  "nelumo_switch_seconds_since_reply{address=\"198.51.100.10\","
                  "mac=\"0011223344aa\"} 2.5",
                  "nelumo_switch_seconds_since_reply{address=\"198.51.100.21\","
                  "mac=\"0011223344bb\"} 75",
                  "nelumo_switch_unanswered_polls{address=\"198.51.100.10\","
                  "mac=\"0011223344aa\"} 1",
                  "nelumo_switch_unanswered_polls{address=\"198.51.100.21\","
                  "mac=\"0011223344bb\"} 4",
                  "nelumo_switch_up{address=\"198.51.100.10\",mac=\"0011223344aa\"} 1",
                  "nelumo_switch_up{address=\"198.51.100.21\",mac=\"0011223344bb\"} 0",
                  "nelumo_traps_total{address=\"198.51.100.10\",mac=\"0011223344aa\"} 1",
                  "nelumo_traps_total{address=\"198.51.100.21\",mac=\"0011223344bb\"} 0",
              }));

    // An empty list leaves no series of any switch, and no family without series.
    metrics.UpdateSwitches({});
    EXPECT_TRUE(SwitchLines(metrics).empty());
    EXPECT_EQ(Exposition(metrics).find("nelumo_switch_up"), std::string::npos);
}

// Series are kept by the switch's entry in the list, its address: switches typed in by hand
// that never answered have no MAC, and each has its series all the same. Once a switch tells
// its MAC, its series carry it and its trap count goes on.
TEST(WatchMetrics, EveryListedSwitchHasItsSeriesWithOrWithoutAMac) {
    WatchMetrics metrics("2.05", {}, ScrapeTime);
    std::vector<SwitchSample> list;
    for (const char* address : {"198.51.100.30", "198.51.100.31", "198.51.100.32"}) {
        list.push_back({address, "", "", "", "", false, 3, std::nullopt});
    }
    metrics.UpdateSwitches(list);
    EXPECT_TRUE(metrics.CountTrap("198.51.100.31"));
    std::vector<std::string> up;
    for (const std::string& line : SwitchLines(metrics)) {
        if (line.rfind("nelumo_switch_up", 0) == 0) {
            up.push_back(line);
        }
    }
    EXPECT_EQ(up, (std::vector<std::string>{
                      "nelumo_switch_up{address=\"198.51.100.30\",mac=\"\"} 0",
                      "nelumo_switch_up{address=\"198.51.100.31\",mac=\"\"} 0",
                      "nelumo_switch_up{address=\"198.51.100.32\",mac=\"\"} 0",
                  }));

    list[1].mac = "0011223344dd";
    list[1].up = true;
    metrics.UpdateSwitches(list);
    EXPECT_TRUE(metrics.CountTrap("198.51.100.31"));
    const std::string exposition = Exposition(metrics);
    EXPECT_NE(
        exposition.find("nelumo_switch_up{address=\"198.51.100.31\",mac=\"0011223344dd\"} 1\n"),
        std::string::npos)
        << exposition;
    EXPECT_NE(
        exposition.find("nelumo_traps_total{address=\"198.51.100.31\",mac=\"0011223344dd\"} 2\n"),
        std::string::npos)
        << exposition;
    EXPECT_EQ(exposition.find("nelumo_switch_up{address=\"198.51.100.31\",mac=\"\"}"),
              std::string::npos);
}

// The seconds since a reply are those at the scrape, without an update in between; a switch
// that never answered shows 0. An update with the same samples changes nothing.
TEST(WatchMetrics, SecondsSinceReplyAreCountedAtTheScrape) {
    Clock::time_point now = kScrapeTime;
    WatchMetrics metrics("2.05", {}, [&now] { return now; });
    SwitchSample silent = Hall();
    silent.lastReply.reset();
    metrics.UpdateSwitches({Core(), silent});
    metrics.CountTrap("198.51.100.10");
    const std::vector<std::string> expected[] = {
        {"nelumo_switch_seconds_since_reply{address=\"198.51.100.10\",mac=\"0011223344aa\"} 2.5",
         "nelumo_switch_seconds_since_reply{address=\"198.51.100.11\",mac=\"0011223344bb\"} 0"},
        {"nelumo_switch_seconds_since_reply{address=\"198.51.100.10\",mac=\"0011223344aa\"} "
         "62.75",
         "nelumo_switch_seconds_since_reply{address=\"198.51.100.11\",mac=\"0011223344bb\"} 0"},
    };
    for (const std::vector<std::string>& lines : expected) {
        std::vector<std::string> seconds;
        for (const std::string& line : SwitchLines(metrics)) {
            if (line.rfind("nelumo_switch_seconds_since_reply", 0) == 0) {
                seconds.push_back(line);
            }
        }
        EXPECT_EQ(seconds, lines);
        now += std::chrono::milliseconds(60250);
        metrics.UpdateSwitches({Core(), silent});
    }
    EXPECT_NE(Exposition(metrics).find(
                  "nelumo_traps_total{address=\"198.51.100.10\",mac=\"0011223344aa\"} 1\n"),
              std::string::npos);
}

} // namespace
} // namespace nelumo::exporter
