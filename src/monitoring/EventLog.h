#pragma once

#include "monitoring/EventLine.h"
#include "platform/Clock.h"
#include "platform/Notices.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nelumo {

// The event log file in the cfg folder.
inline constexpr const char* kLogFileName = "syslog.log";
// A timestamp, "MM/DD/YYYY hh:mm:ss", and its terminating zero.
inline constexpr size_t kLogTimeSize = 20;
inline constexpr size_t kLogTimeLength = kLogTimeSize - 1;

// The file could not be opened or created.
inline constexpr const char* kLogMissingMessage = "Syslog.log does not exist.";
// It opened, but the line could not be written (a full disk, say).
inline constexpr const char* kLogWriteFailedMessage =
    "Syslog.log could not be written.\nThe event is not in the log.";

// A text from a datagram as it goes into a log line: one line whatever it holds. Every
// control byte (0x00 to 0x1F and 0x7F) is written as \xHH, so that a host that sends CR LF
// cannot start lines of its own and no escape sequence reaches whoever reads the file.
std::string LogLineText(std::string_view text);

// The event log syslog.log. Every write opens, writes and closes the file under one lock,
// and a line made of pieces is written with one write, so no other line comes between its
// pieces and the file is free between writes. A write that fails part way is taken back:
// the file ends where it ended before, never in a torn line. A failed write leaves a notice.
//
// Written Immediate, each append is one such write on the caller's thread. Written in the
// Background, appends queue their lines in order and a writer thread writes whatever has
// queued up in one opening of the file, so that a storm of traps never waits for the disk;
// Flush() waits until every line appended so far is in the file (before "View log" opens it,
// and before the log is cleared or the program ends).
class EventLog {
public:
    enum class Writing { Immediate, Background };

    EventLog(std::string cfgFolder, Notices& notices, const Clock& clock,
             Writing writing = Writing::Immediate);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Writes the 19-character local time ("%02d/%02d/%04d %02d:%02d:%02d" of month, day,
    // year, hour, minute, second) and a zero byte; returns 0.
    int FormatLogTime(char out[kLogTimeSize]) const;

    // Appends n bytes to the end of syslog.log, creating the file when it is missing.
    // Returns 0, or -1 after telling "Syslog.log does not exist." when the file could not
    // be opened, or kLogWriteFailedMessage when it could not be written (the bytes are lost).
    // In the background the bytes are queued and 0 is returned; failures are told as they
    // happen.
    int AppendLog(const void* bytes, size_t n);
    // Appends the pieces of one line in one open-write-close under the lock, so that they
    // stay together. A failure is told once for the line.
    int AppendLog(std::initializer_list<std::string_view> pieces);

    // The kinds of line: a switch not alive, a trap and a firmware event, and where the log's
    // size is bounded (the watcher) a switch alive again and traps left out. The timestamp is
    // the text FormatLogTime wrote; an event text is written as LogLineText makes it.
    // "TIMESTAMP IP Not alive \r\n", in one piece.
    int AppendNotAliveLine(std::string_view timestamp, std::string_view ipText);
    // "TIMESTAMP IP Alive again \r\n": a switch declared not alive answered again (where
    // the not-alive line is written once, not at every check).
    int AppendAliveAgainLine(std::string_view timestamp, std::string_view ipText);
    // "TIMESTAMP IP N traps not logged \r\n": traps of the switch beyond its line budget.
    int AppendLeftOutTrapsLine(std::string_view timestamp, std::string_view ipText, uint64_t count);
    // "TIMESTAMP" and " IP Trap :TEXT\r\n", in two pieces.
    int AppendTrapLine(std::string_view timestamp, std::string_view ipText,
                       std::string_view eventText);
    // "TIMESTAMP" and " IP TEXT \r\n", in two pieces, for the firmware upgrade.
    int AppendFirmwareLine(std::string_view timestamp, std::string_view ipText,
                           std::string_view eventText);
    // The same with the time taken now.
    int AppendFirmwareLine(std::string_view ipText, std::string_view eventText);

    // Each event line appended from now on is also handed to echo, on the appending thread,
    // whether or not the file took it. Set it before any thread appends.
    void SetEcho(std::function<void(const EventLine&)> echo);

    // Waits until every line appended so far has been written (or has failed).
    void Flush();

    // The full path of syslog.log, for "View log" (the file may not exist yet).
    std::string ViewLogPath() const;
    // "Clear log": deletes the file and creates it anew, empty. Reports nothing.
    void ClearLog();

private:
    enum class WriteResult { Written, NotOpened, NotWritten };
    // One open-append-close.
    template <typename Pieces> WriteResult WriteOnce(const Pieces& pieces) const;
    void Report(WriteResult result);
    void RunWriter();

    // Lines waiting for the writer thread hold at most this many bytes; an append beyond it
    // waits for the writer, so that the queue cannot grow without bound.
    static constexpr size_t kMaxQueuedBytes = 1 << 20;

    void Echo(const EventLine& line) const;

    std::string path_;
    Notices& notices_;
    std::function<void(const EventLine&)> echo_;
    const Clock& clock_;
    std::mutex lock_; // around every opening of the file

    // The writer thread's queue (Background only).
    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::vector<std::string> queue_;
    size_t queuedBytes_ = 0;
    uint64_t appended_ = 0; // lines queued so far
    uint64_t written_ = 0;  // lines the writer has finished with
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace nelumo
