/*
 * Tests EventLog against the fixture's temporary cfg folder, with a fake clock and fake message
 * boxes: the timestamp, the exact bytes of each kind of line, how text from the wire is escaped,
 * and what a failure shows. Each append returns 0 on success. On failure it returns -1 and shows
 * one box per failed line. A line cut short is trimmed back out of the file. Background writing is
 * checked for order, for Flush and for the writes left at destruction, and two threads are checked
 * for never splitting a line.
 */
#include "monitoring/EventLog.h"

#include "MonitoringFixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

namespace nelumo {
namespace {

using test::Boxes;

class EventLogTest : public ::testing::Test, public test::MonitoringFixture {};

// The buffer is first filled with 'x', so STREQ only passes if FormatLogTime writes the
// terminating NUL itself.
TEST_F(EventLogTest, FormatLogTimeIsMonthDayYearAndTheTime) {
    char out[kLogTimeSize];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(log.FormatLogTime(out), 0);
    EXPECT_STREQ(out, "07/04/2006 18:05:09");
    clock.now = LocalTime{2024, 12, 31, 0, 0, 0};
    log.FormatLogTime(out);
    EXPECT_STREQ(out, "12/31/2024 00:00:00");
    clock.now = LocalTime{1999, 1, 2, 23, 59, 58};
    log.FormatLogTime(out);
    EXPECT_STREQ(out, "01/02/1999 23:59:58");
}

TEST_F(EventLogTest, FirstAppendCreatesTheFileAndLaterOnesAppend) {
    ASSERT_FALSE(std::filesystem::exists(LogPath()));
    // AppendLog writes exactly the given length, so the NUL inside "de\0f" reaches the file, and
    // the second call extends the file instead of replacing it.
    EXPECT_EQ(log.AppendLog("abc", 3), 0);
    EXPECT_EQ(log.AppendLog("de\0f", 4), 0);
    EXPECT_EQ(LogText(), std::string("abcde\0f", 7));
    EXPECT_TRUE(boxes.shown.empty());
}

// The exact line shapes: "Not alive", "Alive again" and the firmware text end with a space before
// CR LF, a trap has none after its colon, and a count of 1 takes "trap" while any other takes
// "traps". The firmware line is given no timestamp, yet it carries the fixture clock's time.
TEST_F(EventLogTest, TheKindsOfLine) {
    char timestamp[kLogTimeSize];
    log.FormatLogTime(timestamp);
    log.AppendNotAliveLine(timestamp, "10.0.0.7");
    log.AppendTrapLine(timestamp, "10.0.0.8", "Port 3 link down");
    log.AppendFirmwareLine("10.0.0.9", "Upgrade successful");
    log.AppendAliveAgainLine(timestamp, "10.0.0.7");
    log.AppendLeftOutTrapsLine(timestamp, "10.0.0.8", 1);
    log.AppendLeftOutTrapsLine(timestamp, "10.0.0.8", 37);
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.7 Not alive \r\n"
                         "07/04/2006 18:05:09 10.0.0.8 Trap :Port 3 link down\r\n"
                         "07/04/2006 18:05:09 10.0.0.9 Upgrade successful \r\n"
                         "07/04/2006 18:05:09 10.0.0.7 Alive again \r\n"
                         "07/04/2006 18:05:09 10.0.0.8 1 trap not logged \r\n"
                         "07/04/2006 18:05:09 10.0.0.8 37 traps not logged \r\n");
}

TEST_F(EventLogTest, AnEmptyTrapTextEndsTheLineRightAfterTheColon) {
    log.AppendTrapLine("07/04/2006 18:05:09", "10.0.0.8", "");
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.8 Trap :\r\n");
}

// Bytes below 0x20 and 0x7F become \x followed by two lowercase hex digits. An embedded CR LF
// therefore cannot start a forged line in the file.
TEST_F(EventLogTest, ATextFromTheWireStaysOneLineWithItsControlBytesShown) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        // A forged line: CR LF and a timestamp of its own.
        {"up\r\n12/13/2026 09:00:00 198.51.100.99 Not alive ",
         "up\\x0d\\x0a12/13/2026 09:00:00 198.51.100.99 Not alive "},
        {"\x1b[2J\x1b]0;owned\x07"
         "bell",
         "\\x1b[2J\\x1b]0;owned\\x07bell"},
        {std::string("a\0b\tc\x7f\x1f", 7), "a\\x00b\\x09c\\x7f\\x1f"},
        {"lone\rCR and lone\nLF", "lone\\x0dCR and lone\\x0aLF"},
        // Printable bytes, bytes over 0x7F and backslashes stay as they are.
        {"Port 3 \\ \xc3\xa9t\xe9 ~", "Port 3 \\ \xc3\xa9t\xe9 ~"},
    };
    // Each case is checked through LogLineText and as written by both the trap line and the
    // firmware line, which must escape it in the same way.
    for (const auto& c : cases) {
        EXPECT_EQ(LogLineText(c.text), c.shown);
        log.AppendTrapLine("07/04/2006 18:05:09", "10.0.0.8", c.text);
        log.AppendFirmwareLine("07/04/2006 18:05:09", "10.0.0.9", c.text);
    }
    std::string expected;
    for (const auto& c : cases) {
        expected += "07/04/2006 18:05:09 10.0.0.8 Trap :" + c.shown + "\r\n";
        expected += "07/04/2006 18:05:09 10.0.0.9 " + c.shown + " \r\n";
    }
    EXPECT_EQ(LogText(), expected);
}

TEST_F(EventLogTest, PiecesAreWrittenInOrder) {
    EXPECT_EQ(log.AppendLog({"one", "", "two"}), 0);
    EXPECT_EQ(LogText(), "onetwo");
}

// The second failing line shows a second box: the report is one per failed line, not one per
// EventLog.
TEST_F(EventLogTest, AFailedAppendIsToldOncePerLineAndReturnsMinusOne) {
    EventLog missing(folder.file("no-such-folder"), boxes, clock);
    EXPECT_EQ(missing.AppendLog("abc", 3), -1);
    EXPECT_EQ(Boxes(boxes), (std::vector<std::string>{"Error|error|Syslog.log does not exist."}));
    EXPECT_EQ(missing.AppendTrapLine("07/04/2006 18:05:09", "10.0.0.1", "x"), -1);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(EventLogTest, AWriteThatFailsOnAnOpenedFileSaysSoOnce) {
    // The file opens, but every write fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", LogPath());
    EXPECT_EQ(log.AppendTrapLine("07/04/2006 18:05:09", "10.0.0.7", "link down"), -1);
    EXPECT_EQ(Boxes(boxes),
              std::vector<std::string>{
                  "Error|error|Syslog.log could not be written.\nThe event is not in the log."});
}

// On a full disk a line may be written in part: the log is cut back to where it ended, so
// that the next line does not start inside a torn one. The file size limit of a child
// process stands in for the full disk.
TEST_F(EventLogTest, ALineThatDoesNotFitLeavesNoPartOfItBehind) {
    log.AppendNotAliveLine("07/04/2006 18:05:09", "10.0.0.7");
    const std::string before = LogText();
    // The size limit is set in a child process, so the test process itself keeps writing normally.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Ten bytes of room: the trap line is longer, so only part of it fits before the write
        // fails.
        const rlimit limit{before.size() + 10, before.size() + 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int result = log.AppendTrapLine("07/04/2006 18:05:10", "10.0.0.7", "link down");
        ::_exit(result == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LogText(), before);
    // The next line starts right where the last whole line ended.
    log.AppendNotAliveLine("07/04/2006 18:05:14", "10.0.0.7");
    EXPECT_EQ(LogText(), before + "07/04/2006 18:05:14 10.0.0.7 Not alive \r\n");
}

TEST_F(EventLogTest, InTheBackgroundLinesKeepTheirOrderAndAreInTheFileAfterFlush) {
    std::string expected;
    {
        // 2000 lines are written: Flush at i == 999 must make the first 1000 readable, and the
        // block's end must write the rest.
        EventLog background(folder.path(), boxes, clock, EventLog::Writing::Background);
        for (int i = 0; i < 2000; ++i) {
            const std::string text = "event " + std::to_string(i);
            EXPECT_EQ(background.AppendTrapLine("07/04/2006 18:05:09", "10.0.0.7", text), 0);
            expected += "07/04/2006 18:05:09 10.0.0.7 Trap :" + text + "\r\n";
            if (i == 999) {
                background.Flush();
                EXPECT_EQ(LogText(), expected);
            }
        }
        // The last lines are written before the log goes away (at the program's end).
    }
    EXPECT_EQ(LogText(), expected);
    EXPECT_TRUE(boxes.shown.empty());

    // In the background, the failure is reported once Flush has waited for the write.
    EventLog missing(folder.file("no-such-folder"), boxes, clock, EventLog::Writing::Background);
    missing.AppendNotAliveLine("07/04/2006 18:05:09", "10.0.0.7");
    missing.Flush();
    EXPECT_EQ(Boxes(boxes), (std::vector<std::string>{"Error|error|Syslog.log does not exist."}));
}

// A failure is told, and nobody waits for the operator to read it: the next append, here
// once the folder is there, gets through while the box still waits.
TEST_F(EventLogTest, AFailureWaitsForTheOperatorAndTheLogDoesNot) {
    const std::string cfg = folder.file("cfg");
    EventLog late(cfg, boxes, clock);
    // With hold set, the failure box stays open, as if the operator had not yet read it.
    boxes.hold = true;
    EXPECT_EQ(late.AppendLog("lost", 4), -1);
    std::filesystem::create_directory(cfg);
    EXPECT_EQ(late.AppendLog("later", 5), 0);
    EXPECT_EQ(test::ReadBytes(cfg + "/syslog.log"),
              (std::vector<uint8_t>{'l', 'a', 't', 'e', 'r'}));
    // The single box still waiting comes from the first append; CloseAll releases it, and only
    // then does Boxes list it.
    EXPECT_EQ(boxes.WaitingCount(), 1u);
    boxes.CloseAll();
    EXPECT_EQ(Boxes(boxes), (std::vector<std::string>{"Error|error|Syslog.log does not exist."}));
}

TEST_F(EventLogTest, ViewLogPathIsTheFileInTheCfgFolderEvenBeforeItExists) {
    EXPECT_EQ(log.ViewLogPath(), folder.path() + "/syslog.log");
    EXPECT_FALSE(std::filesystem::exists(log.ViewLogPath()));
}

// ClearLog empties the file in place, and the next append starts at its beginning.
TEST_F(EventLogTest, ClearLogLeavesAnEmptyFile) {
    log.AppendLog("abc", 3);
    log.ClearLog();
    ASSERT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u);
    log.AppendLog("d", 1);
    EXPECT_EQ(LogText(), "d");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EventLogTest, ClearLogCreatesTheFileWhenThereIsNone) {
    log.ClearLog();
    ASSERT_TRUE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u);
}

// Even when the folder is missing, ClearLog shows no box.
TEST_F(EventLogTest, ClearLogReportsNothingWhenItFails) {
    EventLog missing(folder.file("no-such-folder"), boxes, clock);
    missing.ClearLog();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EventLogTest, TwoThreadsAppendingKeepEveryTwoPieceLineTogether) {
    constexpr int kLinesPerThread = 2000;
    char timestamp[kLogTimeSize];
    log.FormatLogTime(timestamp);
    const std::string stamp = timestamp;
    auto writer = [&](int id) {
        for (int n = 0; n < kLinesPerThread; ++n) {
            if (n % 2 == 0) {
                log.AppendTrapLine(stamp, "10.0.0." + std::to_string(id),
                                   "event " + std::to_string(n));
            } else {
                log.AppendFirmwareLine(stamp, "10.0.0." + std::to_string(id),
                                       "step " + std::to_string(n));
            }
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();

    const std::string text = LogText();
    int lines = 0;
    int next[3] = {0, 0, 0}; // each thread's lines appear in its own order
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "unterminated line at " << pos;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        ++lines;
        ASSERT_EQ(line.compare(0, stamp.size() + 1, stamp + " "), 0) << line;
        const std::string rest = line.substr(stamp.size() + 1);
        int id = 0;
        if (rest.rfind("10.0.0.1 ", 0) == 0)
            id = 1;
        else if (rest.rfind("10.0.0.2 ", 0) == 0)
            id = 2;
        ASSERT_NE(id, 0) << line;
        const int n = next[id]++;
        const std::string expected =
            n % 2 == 0 ? "10.0.0." + std::to_string(id) + " Trap :event " + std::to_string(n)
                       : "10.0.0." + std::to_string(id) + " step " + std::to_string(n) + " ";
        ASSERT_EQ(rest, expected);
    }
    // 4000 lines in total, each of them whole, so no line was ever torn between the two threads.
    EXPECT_EQ(lines, 2 * kLinesPerThread);
    EXPECT_EQ(next[1], kLinesPerThread);
    EXPECT_EQ(next[2], kLinesPerThread);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace nelumo
