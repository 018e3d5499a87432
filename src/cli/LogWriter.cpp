/*
 * Turns a message and its fields into one logfmt or JSON line stamped with the clock's time, and
 * writes it to the descriptor when its level reaches the least one. Line only builds the text,
 * keeping the time, level and msg first and dropping any field whose key fails IsKey. Write checks
 * the level, appends the newline and does the write under the writer's mutex. LogLevelNamed and
 * LogFormatNamed map the lower-case option words to the enums, and give nullopt for any other
 * word.
 */
#include "cli/LogWriter.h"

#include "files/FileIo.h"
#include "text/Utf8.h"

#include <cstdio>
#include <ctime>

namespace nelumo::cli {
namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warn:
        return "WARN";
    case LogLevel::Error:
        return "ERROR";
    }
    // Reached only by a value outside the four enumerators, which is then written as INFO.
    return "INFO";
}

// RFC 3339 in UTC with milliseconds, as exporters write it.
std::string TimeText(std::chrono::system_clock::time_point when) {
    // One millisecond count feeds both the seconds and the fraction: 1700000000123 gives
    // 1700000000 seconds and ".123Z".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = std::time_t(millis / 1000);
    std::tm utc{};
    // gmtime_r fills this call's own tm, so threads logging at once do not share a static buffer.
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  int(millis % 1000));
    return text;
}

std::string QuotedText(std::string_view raw) {
    return "\"" + text::QuotableUtf8(raw) + "\"";
}

// logfmt leaves a value bare when it is plain ASCII without a blank, '=', '"' or '\'.
bool NeedsQuotes(std::string_view value) {
    // An empty value is written as key="" so the field still visibly has a value.
    if (value.empty()) {
        return true;
    }
    for (const char c : value) {
        const auto byte = uint8_t(c);
        // Space and control bytes, DEL and every non-ASCII byte force quotes, so UTF-8 text is
        // always quoted.
        if (byte <= ' ' || byte >= 0x7F || c == '=' || c == '"' || c == '\\') {
            return true;
        }
    }
    return false;
}

void AddLogfmt(std::string& line, std::string_view key, std::string_view value) {
    if (!line.empty()) {
        line += ' ';
    }
    line.append(key);
    line += '=';
    line += NeedsQuotes(value) ? QuotedText(value) : std::string(value);
}

void AddJson(std::string& line, std::string_view key, std::string_view value, bool number) {
    // A size of 1 means only the opening "{" is there, so the first field gets no comma.
    line += line.size() == 1 ? "" : ",";
    line += QuotedText(key) + ":" + (number ? std::string(value) : QuotedText(value));
}

// A field's key is the program's own; still, only [a-z0-9_.] reaches a line.
bool IsKey(std::string_view key) {
    if (key.empty()) {
        return false;
    }
    for (const char c : key) {
        // A key with any other character, such as "Ip", drops the whole field rather than being
        // escaped.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) {
            return false;
        }
    }
    return true;
}

bool IsNumber(std::string_view value) {
    // Digits only: "-1" or "1.5" fail, so they are written quoted even when marked as numbers.
    return !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::optional<LogLevel> LogLevelNamed(std::string_view name) {
    if (name == "debug") {
        return LogLevel::Debug;
    }
    if (name == "info") {
        return LogLevel::Info;
    }
    if (name == "warn") {
        return LogLevel::Warn;
    }
    if (name == "error") {
        return LogLevel::Error;
    }
    return std::nullopt;
}

std::optional<LogFormat> LogFormatNamed(std::string_view name) {
    if (name == "logfmt") {
        return LogFormat::Logfmt;
    }
    if (name == "json") {
        return LogFormat::Json;
    }
    return std::nullopt;
}

LogWriter::LogWriter(int fd, LogLevel least, LogFormat format, Clock clock)
    : fd_(fd), least_(least), format_(format), clock_(std::move(clock)) {}

std::string LogWriter::Line(LogLevel level, std::string_view message,
                            const std::vector<LogField>& fields) const {
    const std::string time = TimeText(clock_());
    std::string line;
    if (format_ == LogFormat::Logfmt) {
        AddLogfmt(line, "time", time);
        AddLogfmt(line, "level", LevelName(level));
        AddLogfmt(line, "msg", message);
        for (const LogField& field : fields) {
            if (IsKey(field.key)) {
                AddLogfmt(line, field.key, field.value);
            }
        }
        return line;
    }
    line = "{";
    AddJson(line, "time", time, false);
    AddJson(line, "level", LevelName(level), false);
    AddJson(line, "msg", message, false);
    for (const LogField& field : fields) {
        if (IsKey(field.key)) {
            // A field marked as a number is written bare only if IsNumber accepts it; "12a" is
            // quoted.
            AddJson(line, field.key, field.value, field.number && IsNumber(field.value));
        }
    }
    return line + "}";
}

void LogWriter::Write(LogLevel level, std::string_view message,
                      const std::vector<LogField>& fields) {
    // Filtering first spares a disabled level the clock read and the formatting.
    if (!Enabled(level)) {
        return;
    }
    // The line is built before the lock is taken, so only the write itself is serialized.
    const std::string line = Line(level, message, fields) + "\n";
    const std::lock_guard lock(lock_);
    files::WriteAll(fd_, line);
}

} // namespace nelumo::cli
