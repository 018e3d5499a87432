#include "monitoring/EventLog.h"

#include "files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo {

namespace {

// Opens the log for reading and writing, creating it empty when it does not exist.
int OpenOrCreate(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

std::string LogLineText(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControlByte(byte)) {
            line += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
        } else {
            line += c;
        }
    }
    return line;
}

EventLog::EventLog(std::string cfgFolder, Notices& notices, const Clock& clock, Writing writing)
    : path_(std::move(cfgFolder) + "/" + kLogFileName), notices_(notices), clock_(clock) {
    if (writing == Writing::Background) {
        writer_ = std::thread([this] { RunWriter(); });
    }
}

EventLog::~EventLog() {
    if (!writer_.joinable()) {
        return;
    }
    {
        // The writer drains the queue before it ends: nothing appended is lost at exit.
        const std::lock_guard lock(queueLock_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    writer_.join();
}

void EventLog::RunWriter() {
    std::vector<std::string> batch;
    std::string joined; // the batch's lines, in order, for one write
    for (;;) {
        {
            std::unique_lock lock(queueLock_);
            queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            batch.swap(queue_);
            queuedBytes_ = 0;
        }
        queueChanged_.notify_all();
        joined.clear();
        for (const std::string& line : batch) {
            joined.append(line);
        }
        WriteResult result;
        {
            const std::lock_guard lock(lock_);
            result = WriteOnce(std::initializer_list<std::string_view>{joined});
        }
        Report(result);
        {
            const std::lock_guard lock(queueLock_);
            written_ += batch.size();
        }
        queueChanged_.notify_all();
        batch.clear();
    }
}

void EventLog::Flush() {
    if (!writer_.joinable()) {
        return;
    }
    std::unique_lock lock(queueLock_);
    const uint64_t target = appended_;
    queueChanged_.wait(lock, [this, target] { return written_ >= target; });
}

int EventLog::FormatLogTime(char out[kLogTimeSize]) const {
    const LocalTime now = clock_.Now();
    // Clamped so that the text is always exactly 19 characters.
    std::snprintf(out, kLogTimeSize, "%02d/%02d/%04d %02d:%02d:%02d", std::clamp(now.month, 0, 99),
                  std::clamp(now.day, 0, 99), std::clamp(now.year, 0, 9999),
                  std::clamp(now.hour, 0, 99), std::clamp(now.minute, 0, 99),
                  std::clamp(now.second, 0, 99));
    return 0;
}

template <typename Pieces> EventLog::WriteResult EventLog::WriteOnce(const Pieces& pieces) const {
    // The pieces go out as one write, so that no reader ever sees half a line.
    std::string line;
    for (std::string_view piece : pieces) {
        line.append(piece);
    }
    const int fd = OpenOrCreate(path_);
    if (fd < 0) {
        return WriteResult::NotOpened;
    }
    // Where the file ended before the write: a write that fails part way (a full disk) is
    // taken back to there, so that the next line does not start inside a torn one.
    struct stat before {};
    bool ok = ::fstat(fd, &before) == 0;
    if (ok && !files::WriteAll(fd, line.data(), line.size())) {
        ok = false;
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
    }
    if (::close(fd) != 0 && errno != EINTR) {
        ok = false;
    }
    return ok ? WriteResult::Written : WriteResult::NotWritten;
}

int EventLog::AppendLog(const void* bytes, size_t n) {
    const std::string_view piece(static_cast<const char*>(bytes), bytes != nullptr ? n : 0);
    return AppendLog({piece});
}

void EventLog::Report(WriteResult result) {
    // From whichever thread wrote; the notice waits for the window, nobody waits for it. A
    // failing file under a storm of traps gives one box while it waits, not one per line.
    if (result == WriteResult::NotOpened) {
        notices_.Error(kLogMissingMessage);
    } else if (result == WriteResult::NotWritten) {
        notices_.Error(kLogWriteFailedMessage);
    }
}

int EventLog::AppendLog(std::initializer_list<std::string_view> pieces) {
    if (writer_.joinable()) {
        std::string line;
        for (std::string_view piece : pieces) {
            line.append(piece);
        }
        std::unique_lock lock(queueLock_);
        queueChanged_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes; });
        queuedBytes_ += line.size();
        queue_.push_back(std::move(line));
        ++appended_;
        lock.unlock();
        queueChanged_.notify_all();
        return 0;
    }
    WriteResult result;
    {
        // The pieces of one line go out in one opening of the file, so that no other
        // line can come between them.
        const std::lock_guard lock(lock_);
        result = WriteOnce(pieces);
    }
    Report(result);
    return result == WriteResult::Written ? 0 : -1;
}

void EventLog::SetEcho(std::function<void(const EventLine&)> echo) {
    echo_ = std::move(echo);
}

void EventLog::Echo(const EventLine& line) const {
    if (echo_) {
        echo_(line);
    }
}

int EventLog::AppendNotAliveLine(std::string_view timestamp, std::string_view ipText) {
    Echo({EventLine::Kind::NotAlive, ipText, {}, 0});
    std::string line;
    line.reserve(timestamp.size() + ipText.size() + 16);
    line.append(timestamp).append(" ").append(ipText).append(" Not alive \r\n");
    return AppendLog({line});
}

int EventLog::AppendAliveAgainLine(std::string_view timestamp, std::string_view ipText) {
    Echo({EventLine::Kind::AliveAgain, ipText, {}, 0});
    std::string line;
    line.append(timestamp).append(" ").append(ipText).append(" Alive again \r\n");
    return AppendLog({line});
}

int EventLog::AppendLeftOutTrapsLine(std::string_view timestamp, std::string_view ipText,
                                     uint64_t count) {
    Echo({EventLine::Kind::TrapsLeftOut, ipText, {}, count});
    std::string line;
    line.append(timestamp)
        .append(" ")
        .append(ipText)
        .append(" ")
        .append(std::to_string(count))
        .append(count == 1 ? " trap not logged \r\n" : " traps not logged \r\n");
    return AppendLog({line});
}

int EventLog::AppendTrapLine(std::string_view timestamp, std::string_view ipText,
                             std::string_view eventText) {
    Echo({EventLine::Kind::Trap, ipText, eventText, 0});
    std::string rest;
    rest.reserve(ipText.size() + eventText.size() + 12);
    rest.append(" ").append(ipText).append(" Trap :").append(LogLineText(eventText)).append("\r\n");
    return AppendLog({timestamp, rest});
}

int EventLog::AppendFirmwareLine(std::string_view timestamp, std::string_view ipText,
                                 std::string_view eventText) {
    Echo({EventLine::Kind::Firmware, ipText, eventText, 0});
    std::string rest;
    rest.reserve(ipText.size() + eventText.size() + 6);
    rest.append(" ").append(ipText).append(" ").append(LogLineText(eventText)).append(" \r\n");
    return AppendLog({timestamp, rest});
}

int EventLog::AppendFirmwareLine(std::string_view ipText, std::string_view eventText) {
    char timestamp[kLogTimeSize];
    FormatLogTime(timestamp);
    return AppendFirmwareLine(timestamp, ipText, eventText);
}

std::string EventLog::ViewLogPath() const {
    return path_;
}

void EventLog::ClearLog() {
    // Lines appended before the clearing go before it.
    Flush();
    const std::lock_guard lock(lock_);
    ::unlink(path_.c_str());
    const int fd = OpenOrCreate(path_);
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace nelumo
