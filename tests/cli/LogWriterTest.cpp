// The watcher's lines on standard error: logfmt or JSON, each one line whatever a switch put
// in its texts.
#include "cli/LogWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace nelumo::cli {
namespace {

// 2026-12-14 18:50:00.123 UTC.
std::chrono::system_clock::time_point AFixedTime() {
    // Handed to each writer as its clock, so every line carries the same time field and a whole
    // line can be compared.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1797274200123));
}

TEST(LogWriter, EachFormatQuotesWhatWouldBreakTheLine) {
    // Only Line is called on these two writers, which returns the text, so descriptor -1 is never
    // written to in this test.
    const LogWriter logfmt(-1, LogLevel::Info, LogFormat::Logfmt, AFixedTime);
    const LogWriter json(-1, LogLevel::Info, LogFormat::Json, AFixedTime);
    const struct {
        const char* name;
        std::string text;
        std::string logfmt; // the text=… field
        std::string json;   // the "text":… member
    } kCases[] = {
        {"plain", "down", "text=down", R"("text":"down")"},
        {"blank", "port 3 down", R"(text="port 3 down")", R"("text":"port 3 down")"},
        {"empty", "", R"(text="")", R"("text":"")"},
        {"a forged field", R"(x" level=ERROR msg="y)", R"(text="x\" level=ERROR msg=\"y")",
         R"("text":"x\" level=ERROR msg=\"y")"},
        {"a forged line", "a\r\ntime=1 level=ERROR", R"(text="a\r\ntime=1 level=ERROR")",
         R"("text":"a\r\ntime=1 level=ERROR")"},
        {"escapes", "\x1b[31m\x7f\xc2\x9b\\", R"(text="\u001b[31m\u007f\u009b\\")",
         R"("text":"\u001b[31m\u007f\u009b\\")"},
        {"not UTF-8", "a\xff", "text=\"a\xEF\xBF\xBD\"", "\"text\":\"a\xEF\xBF\xBD\""},
        {"UTF-8", "\xE2\x98\x83", "text=\"\xE2\x98\x83\"", "\"text\":\"\xE2\x98\x83\""},
        {"zero", std::string("a\0b", 3), R"(text="a\u0000b")", R"("text":"a\u0000b")"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fields follow time, level and msg in the order they are given; "Trap" has no blank
        // and so stays unquoted in logfmt.
        EXPECT_EQ(logfmt.Line(LogLevel::Info, "Trap", {{"ip", "198.51.100.61"}, {"text", c.text}}),
                  "time=2026-12-14T18:50:00.123Z level=INFO msg=Trap ip=198.51.100.61 " + c.logfmt);
        EXPECT_EQ(json.Line(LogLevel::Info, "Trap", {{"ip", "198.51.100.61"}, {"text", c.text}}),
                  R"({"time":"2026-12-14T18:50:00.123Z","level":"INFO","msg":"Trap",)"
                  R"("ip":"198.51.100.61",)" +
                      c.json + "}");
    }
    // Counts are numbers in JSON.
    EXPECT_EQ(json.Line(LogLevel::Warn, "Traps not logged", {{"count", "12", true}}),
              R"({"time":"2026-12-14T18:50:00.123Z","level":"WARN","msg":"Traps not logged",)"
              R"("count":12})");
}

TEST(LogWriter, LinesBelowTheLevelAreNotWritten) {
    int pipeFds[2];
    // The read end is non-blocking: if nothing had been written, read returns -1 at once, and
    // ASSERT_GT fails instead of the test hanging.
    ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
    // At level Warn, the Info and Debug lines are dropped and only the Warn and Error lines reach
    // the pipe.
    LogWriter log(pipeFds[1], LogLevel::Warn, LogFormat::Logfmt, AFixedTime);
    log.Write(LogLevel::Info, "Trap");
    log.Write(LogLevel::Debug, "Polled");
    log.Write(LogLevel::Warn, "Not alive", {{"ip", "198.51.100.70"}});
    log.Write(LogLevel::Error, "Reload failed.");
    close(pipeFds[1]);
    char buffer[512];
    // One read is enough, as the two expected lines come to about 140 bytes, well under the 512 of
    // the buffer.
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, size_t(n)),
              "time=2026-12-14T18:50:00.123Z level=WARN msg=\"Not alive\" ip=198.51.100.70\n"
              "time=2026-12-14T18:50:00.123Z level=ERROR msg=\"Reload failed.\"\n");
}

// Names match exactly: lower case only, with no aliases such as "warning", and anything else gives
// nullopt.
TEST(LogWriter, LevelsAndFormatsByTheirFlagNames) {
    EXPECT_EQ(LogLevelNamed("debug"), LogLevel::Debug);
    EXPECT_EQ(LogLevelNamed("warn"), LogLevel::Warn);
    EXPECT_EQ(LogLevelNamed("warning"), std::nullopt);
    EXPECT_EQ(LogFormatNamed("json"), LogFormat::Json);
    EXPECT_EQ(LogFormatNamed("JSON"), std::nullopt);
}

} // namespace
} // namespace nelumo::cli
