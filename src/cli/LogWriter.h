#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::cli {

// How much the watcher tells, and how its lines look: the levels and the two formats that
// Prometheus' exporters offer (--log.level, --log.format), so that a journal or a log shipper
// that reads one exporter reads this one too.
enum class LogLevel { Debug, Info, Warn, Error };
enum class LogFormat { Logfmt, Json };

std::optional<LogLevel> LogLevelNamed(std::string_view name);
std::optional<LogFormat> LogFormatNamed(std::string_view name);

// A key and its value on a line. A number is written bare in JSON.
struct LogField {
    std::string key;
    std::string value;
    bool number = false;
};

// Writes one line a message to a file descriptor (standard error: the journal under
// systemd):
//   logfmt  time=2026-12-14T18:50:00.123Z level=INFO msg="Trap" ip=198.51.100.61 text="…"
//   json    {"time":"2026-12-14T18:50:00.123Z","level":"INFO","msg":"Trap",…}
// Every value is made printable UTF-8 first and then quoted as its format quotes, so a text
// from the wire stays one line in either format and cannot forge a field or a line. Each line
// goes out in one write, under a lock, from whichever thread tells it.
class LogWriter {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    LogWriter(int fd, LogLevel least, LogFormat format,
              Clock clock = std::chrono::system_clock::now);

    bool Enabled(LogLevel level) const { return level >= least_; }
    void Write(LogLevel level, std::string_view message, const std::vector<LogField>& fields = {});

    // The line Write would write, without its newline.
    std::string Line(LogLevel level, std::string_view message,
                     const std::vector<LogField>& fields) const;

private:
    int fd_;
    LogLevel least_;
    LogFormat format_;
    Clock clock_;
    std::mutex lock_;
};

} // namespace nelumo::cli
