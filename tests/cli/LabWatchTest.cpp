// The watcher (nelumo-cli watch) against simulated switches in the test LAN: what it serves,
// logs and says, under switches that fall silent, hosts that send what they like and Monitor
// List files that change, go missing or hold anything.
#include "LabProcess.h"
#include "LogText.h"
#include "WatcherProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nelumo {
namespace {

using test::PlainValue;
using test::ReadText;
using test::Scrape;
using test::SeriesValue;
using test::StartWatcher;
using test::StopWatcher;
using test::WaitFor;
using test::WithoutLogTimes;
using test::WriteMonitorFile;

struct LabWatch : ::testing::Test {
    test::TempFolder folder;

    void SetUp() override {
        if (!std::getenv("NELUMO_LAB"))
            GTEST_SKIP() << "runs only inside scripts/lab";
    }
    std::string Control(const std::vector<std::string>& words) {
        return test::AgentControl(words, folder);
    }
    // The watcher of a Monitor List file of these switches, serving on the port; its pid.
    pid_t Watch(const std::vector<std::string>& addresses, int port) {
        WriteMonitorFile(list, addresses);
        return StartWatcher(list, port, err);
    }

    const std::string list = folder.file("monitor.cfg");
    const std::string err = folder.file("watch.err");
};

// The watcher faces the flood the window faces: a storm of traps from every switch, listed
// or not. Each trap is counted once, for its switch, as from an unknown sender, or as dropped
// by the kernel for want of room; the watcher goes on answering scrapes, and what it writes
// to standard error stays whole lines.
TEST_F(LabWatch, TheWatcherCountsEveryTrapOfAStorm) {
    const int port = 19844;
    const pid_t pid = Watch({"198.51.100.61", "198.51.100.64"}, port);
    ASSERT_GT(pid, 0);

    std::string metrics;
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return SeriesValue(metrics, "nelumo_switch_up", "198.51.100.61") == "1";
        },
        30))
        << metrics << ReadText(err);

    // 2,000 traps a second for 3 seconds.
    // The agent answers with the number of traps its socket took.
    const std::string storm = Control({"storm", "2000", "3"});
    ASSERT_FALSE(storm.empty() || storm.find_first_not_of("0123456789") != std::string::npos)
        << storm;
    const long sent = std::stol(storm);
    EXPECT_EQ(sent, 6000);
    const auto counted = [&] {
        const auto number = [](const std::string& text) {
            return text.empty() ? 0L : std::stol(text);
        };
        return number(SeriesValue(metrics, "nelumo_traps_total", "198.51.100.61")) +
               number(SeriesValue(metrics, "nelumo_traps_total", "198.51.100.64")) +
               number(PlainValue(metrics,
                                 "nelumo_datagrams_dropped_total{reason=\"unknown_sender\"}"));
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return counted() >= sent;
        },
        30))
        << metrics;
    EXPECT_EQ(counted(), sent) << metrics;
    EXPECT_EQ(PlainValue(metrics, "nelumo_datagrams_dropped_total{reason=\"malformed\"}"), "0");

    // A storm while the watcher is stopped overflows its receive buffer: what the kernel
    // dropped is counted too, told with the next trap that arrives.
    const auto droppedForRoom = [&] {
        const std::string value =
            PlainValue(metrics, "nelumo_datagrams_dropped_total{reason=\"receive_buffer\"}");
        return value.empty() ? -1L : std::stol(value);
    };
    EXPECT_EQ(droppedForRoom(), 0);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    const long stormed = std::stol(Control({"storm", "4000", "2"}));
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_EQ(Control({"trap", "198.51.100.61", "after the storm"}), "ok");
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return counted() + droppedForRoom() >= sent + stormed + 1;
        },
        30))
        << metrics;
    EXPECT_EQ(counted() + droppedForRoom(), sent + stormed + 1) << metrics;
    EXPECT_GT(droppedForRoom(), 0) << metrics;

    EXPECT_EQ(StopWatcher(pid), 0) << ReadText(err);
    const std::string written = ReadText(err);
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("time=") && line.find(" level=") != std::string::npos) << line;
    }
    EXPECT_TRUE(written.empty() || written.back() == '\n') << written;
}

// The watcher polls the switches of its Monitor List file, counts their traps, sees one fall
// silent, reads the file again on SIGHUP and ends on SIGTERM.
TEST_F(LabWatch, TheWatcherServesTheSwitchesOfItsList) {
    const int port = 19843;
    const pid_t pid = Watch({"198.51.100.61", "198.51.100.64"}, port);
    ASSERT_GT(pid, 0);

    std::string metrics;
    const auto value = [&](const std::string& name, const std::string& address) {
        return SeriesValue(metrics, name, address);
    };
    // The first poll goes out at once; both switches answer it.
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return value("nelumo_switch_up", "198.51.100.61") == "1" &&
                   value("nelumo_switch_up", "198.51.100.64") == "1";
        },
        30))
        << metrics << ReadText(err);
    EXPECT_NE(metrics.find("nelumo_switch_info{address=\"198.51.100.61\",firmware_version="
                           "\"2.001.003\",mac=\"024e4c000661\",product=\"NL-508 8-Port Managed "
                           "Switch\",protocol_version=\"2.001.003\",system_name=\"edge-61\"} 1"),
              std::string::npos)
        << metrics;
    EXPECT_EQ(value("nelumo_traps_total", "198.51.100.61"), "0");
    EXPECT_NE(metrics.find("nelumo_build_info{revision="), std::string::npos);
    EXPECT_NE(metrics.find("\nnelumo_monitored_switches 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\nnelumo_config_last_reload_successful 1\n"), std::string::npos);
    EXPECT_NE(metrics.find("\nprocess_resident_memory_bytes "), std::string::npos);

    // A trap raises the switch's count and is logged beside the list, as the window logs it.
    ASSERT_EQ(Control({"trap", "198.51.100.61", "port 3 link down"}), "ok");
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return value("nelumo_traps_total", "198.51.100.61") == "1";
        },
        30))
        << metrics;
    EXPECT_TRUE(WaitFor(
        [&] {
            return ReadText(folder.file("syslog.log")).find("port 3 link down") !=
                   std::string::npos;
        },
        30))
        << ReadText(folder.file("syslog.log"));

    // A switch that falls silent is declared down after its unanswered polls.
    ASSERT_EQ(Control({"silent", "198.51.100.64"}), "ok");
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return value("nelumo_switch_up", "198.51.100.64") == "0";
        },
        120))
        << metrics;
    EXPECT_NE(value("nelumo_switch_unanswered_polls", "198.51.100.64"), "0");
    EXPECT_EQ(value("nelumo_switch_up", "198.51.100.61"), "1");

    // SIGHUP: the list is the file's again, and the switch left out loses its series.
    WriteMonitorFile(list, {"198.51.100.61"});
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return !metrics.empty() && value("nelumo_switch_up", "198.51.100.64").empty();
        },
        30))
        << metrics;
    EXPECT_FALSE(value("nelumo_switch_up", "198.51.100.61").empty());

    EXPECT_EQ(StopWatcher(pid), 0) << ReadText(err);
}
// A series' value as a number; -1 when there is none.
double Number(const std::string& value) {
    return value.empty() ? -1 : std::stod(value);
}

// The lines of a text that contain the words.
size_t CountLines(const std::string& text, const std::string& words) {
    std::istringstream lines(text);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(words) != std::string::npos ? 1 : 0;
    return count;
}

// A reload takes a file only when it was read whole, and a switch that stays listed keeps its
// state: a silent switch stays down through any number of reloads. Each reload says in one
// line whether it worked and how many switches it read. A silent switch is logged once when
// it goes down, not at every check.
TEST_F(LabWatch, AReloadNeverLosesTheList) {
    const std::vector<std::string> both{"198.51.100.61", "198.51.100.70"}; // .70: nobody there
    const int port = 19845;
    const pid_t pid = Watch(both, port);
    ASSERT_GT(pid, 0);
    std::string metrics;
    const auto value = [&](const std::string& name, const std::string& address) {
        return SeriesValue(metrics, name, address);
    };
    const auto declaredDown = [&] {
        metrics = Scrape(port);
        return value("nelumo_switch_up", "198.51.100.61") == "1" &&
               value("nelumo_switch_up", "198.51.100.70") == "0" &&
               Number(value("nelumo_switch_unanswered_polls", "198.51.100.70")) >= 3;
    };
    const std::string logPath = folder.file("syslog.log");
    ASSERT_TRUE(
        WaitFor([&] { return CountLines(ReadText(logPath), "198.51.100.70 Not alive") == 1; }, 60))
        << ReadText(err);
    const auto down = std::chrono::steady_clock::now();
    ASSERT_TRUE(declaredDown()) << metrics;
    EXPECT_NE(WithoutLogTimes(ReadText(err))
                  .find("level=INFO msg=\"Watching the 2 switches of " + list + ".\""),
              std::string::npos)
        << ReadText(err);

    // Each bad file is refused in one line, and the two switches keep their series and state.
    const auto reload = [&](const std::string& expected) {
        const size_t before = CountLines(ReadText(err), "eload");
        EXPECT_EQ(kill(pid, SIGHUP), 0);
        EXPECT_TRUE(WaitFor([&] { return CountLines(ReadText(err), "eload") == before + 1; }, 30))
            << ReadText(err);
        EXPECT_EQ(CountLines(ReadText(err), expected), 1u) << ReadText(err);
        metrics = Scrape(port);
    };
    std::filesystem::resize_file(list, 339);
    reload("Reload failed, still watching the 2 switches listed before: " + list +
           " is not a Monitor List: its 339 bytes are not whole records of 340 bytes.");
    EXPECT_NE(metrics.find("\nnelumo_config_last_reload_successful 0\n"), std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("\nnelumo_monitored_switches 2\n"), std::string::npos);
    EXPECT_TRUE(declaredDown()) << metrics;
    // The same over HTTP, as Prometheus reloads: the reason (with a 500).
    const std::string refused = Scrape(port, "POST /-/reload");
    EXPECT_TRUE(refused.ends_with("failed to reload config: " + list +
                                  " is not a Monitor List: its 339 bytes are not whole records of "
                                  "340 bytes\n"))
        << refused;
    std::filesystem::remove(list);
    reload("Reload failed, still watching the 2 switches listed before: cannot open " + list +
           ": No such file or directory.");
    EXPECT_TRUE(declaredDown()) << metrics;
    std::filesystem::create_directory(list);
    reload(list + " is not a file.");
    std::filesystem::remove(list);

    // The same list again: nothing changes, the silent switch does not come back to life.
    WriteMonitorFile(list, both);
    reload("Reloaded " + list + ": 2 switches (2 kept, 0 added, 0 removed).");
    EXPECT_NE(metrics.find("\nnelumo_config_last_reload_successful 1\n"), std::string::npos)
        << metrics;
    EXPECT_TRUE(declaredDown()) << metrics;
    const size_t reloaded = CountLines(ReadText(err), "Reloaded ");
    EXPECT_EQ(Scrape(port, "POST /-/reload"), "");
    EXPECT_EQ(CountLines(ReadText(err), "Reloaded "), reloaded + 1) << ReadText(err);
    const double unanswered = Number(value("nelumo_switch_unanswered_polls", "198.51.100.70"));
    // A switch more: it comes with its series, the others keep theirs.
    WriteMonitorFile(list, {"198.51.100.61", "198.51.100.70", "198.51.100.62"});
    reload("Reloaded " + list + ": 3 switches (2 kept, 1 added, 0 removed).");
    EXPECT_TRUE(declaredDown()) << metrics;
    EXPECT_GE(Number(value("nelumo_switch_unanswered_polls", "198.51.100.70")), unanswered);
    EXPECT_FALSE(value("nelumo_switch_up", "198.51.100.62").empty()) << metrics;

    // Down once, in one line, however many checks found it silent since.
    std::this_thread::sleep_until(down + std::chrono::seconds(11));
    const std::string log = ReadText(logPath);
    EXPECT_EQ(CountLines(log, "198.51.100.70 Not alive \r"), 1u) << log;
    EXPECT_EQ(CountLines(log, "Not alive"), 1u) << log;
    // Told on standard error too, with its level, for the journal.
    EXPECT_EQ(
        CountLines(WithoutLogTimes(ReadText(err)), "level=WARN msg=\"Not alive\" ip=198.51.100.70"),
        1u)
        << ReadText(err);

    EXPECT_EQ(StopWatcher(pid), 0) << ReadText(err);
}

// Reloads over HTTP while another client scrapes without a pause: every reload is taken and
// every scrape is whole, with the list it had.
TEST_F(LabWatch, ReloadsWhileScrapesRun) {
    const int port = 19848;
    const pid_t pid = Watch({"198.51.100.61", "198.51.100.64"}, port);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !Scrape(port).empty(); }, 30)) << ReadText(err);
    std::atomic<bool> reloading{true};
    int scrapes = 0;
    int partial = 0;
    std::thread scraper([&] {
        while (reloading) {
            const std::string metrics = Scrape(port);
            ++scrapes;
            partial += metrics.find("\nnelumo_monitored_switches 2\n") == std::string::npos ||
                               metrics.find("\nprocess_open_fds ") == std::string::npos
                           ? 1
                           : 0;
        }
    });
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Scrape(port, "POST /-/reload"), "");
    }
    reloading = false;
    scraper.join();
    EXPECT_GT(scrapes, 0);
    EXPECT_EQ(partial, 0) << scrapes << " scrapes";
    EXPECT_EQ(CountLines(ReadText(err), "Reloaded " + list + ": 2 switches (2 kept"), 50u);
    EXPECT_EQ(StopWatcher(pid), 0) << ReadText(err);
}

// A watcher that cannot read its list at start would serve no switch and look healthy: it
// ends with exit 4 and says why.
TEST_F(LabWatch, ABadListAtStartEndsTheWatcher) {
    std::vector<uint8_t> noise(1 << 20);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 2654435761u) >> 13);
    const struct {
        const char* name;
        std::function<void()> make;
        std::string message;
    } kCases[] = {
        {"missing", [] {}, "cannot open " + list + ": No such file or directory."},
        {"cut short",
         [&] {
             WriteMonitorFile(list, {"198.51.100.61"});
             std::filesystem::resize_file(list, 300);
         },
         list + " is not a Monitor List: its 300 bytes are not whole records of 340 bytes."},
        {"noise", [&] { test::WriteBytes(list, noise); },
         list + " is not a Monitor List: its 1048576 bytes are not whole records of 340 bytes."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(list);
        c.make();
        const test::Outcome outcome = test::RunProgram(
            NELUMO_CLI, {"watch", "--monitor-file", list, "--listen", "127.0.0.1:19846"}, "",
            folder);
        EXPECT_EQ(outcome.exit, 4);
        EXPECT_EQ(WithoutLogTimes(outcome.err), "level=ERROR msg=\"" + c.message + "\"\n");
    }
}

// Every listed switch has its series, also those that never answered and so have no MAC; a
// trap counts only when it comes from the switch it names. One host naming a silent switch
// in its traps cannot keep it alive: the traps are dropped as forged and counted so.
TEST_F(LabWatch, EveryListedSwitchHasItsSeriesAndOnlyItsOwnTrapsCount) {
    std::vector<std::string> addresses{"198.51.100.61"};
    for (int i = 100; i < 140; ++i)
        addresses.push_back("198.51.100." + std::to_string(i)); // nobody there
    const int port = 19847;
    const pid_t pid = Watch(addresses, port);
    ASSERT_GT(pid, 0);
    std::string metrics;
    ASSERT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return SeriesValue(metrics, "nelumo_switch_up", "198.51.100.61") == "1" &&
                   SeriesValue(metrics, "nelumo_switch_up", "198.51.100.100") == "0" &&
                   Number(SeriesValue(metrics, "nelumo_switch_unanswered_polls",
                                      "198.51.100.100")) >= 3;
        },
        60))
        << metrics << ReadText(err);
    EXPECT_EQ(CountLines(metrics, "nelumo_switch_up{"), addresses.size()) << metrics;
    EXPECT_EQ(CountLines(metrics, "nelumo_switch_up{address=\"198.51.100.139\",mac=\"\"} 0"), 1u)
        << metrics;

    // The switch at .61 sends traps about the silent .100: forged, dropped, counted.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Control({"trap-about", "198.51.100.61", "198.51.100.100", "link up"}), "ok");
    ASSERT_EQ(Control({"trap", "198.51.100.61", "its own"}), "ok");
    EXPECT_TRUE(WaitFor(
        [&] {
            metrics = Scrape(port);
            return PlainValue(metrics, "nelumo_datagrams_dropped_total{reason=\"forged_trap\"}") ==
                       "3" &&
                   SeriesValue(metrics, "nelumo_traps_total", "198.51.100.61") == "1";
        },
        30))
        << metrics;
    EXPECT_EQ(SeriesValue(metrics, "nelumo_switch_up", "198.51.100.100"), "0");
    EXPECT_EQ(SeriesValue(metrics, "nelumo_traps_total", "198.51.100.100"), "0");
    const std::string log = ReadText(folder.file("syslog.log"));
    EXPECT_EQ(CountLines(log, "Trap :"), 1u) << log;
    EXPECT_EQ(CountLines(log, "198.51.100.61 Trap :its own"), 1u) << log;

    EXPECT_EQ(StopWatcher(pid), 0) << ReadText(err);
}

} // namespace
} // namespace nelumo
