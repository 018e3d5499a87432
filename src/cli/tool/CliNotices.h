#pragma once

#include "cli/tool/EventLoop.h"
#include "platform/Notices.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nelumo::cli {

// Where the core's notices go on the command line: each line of a notice's text is written
// to standard error at once ("nelumo-cli: " and the line, made printable, since texts may
// come from a switch), and counted. A
// notice's step (PostThen) runs on the loop's thread as if its box had been closed at once.
class CliNotices : public Notices {
public:
    CliNotices(EventLoop& loop, int fd);

    void Post(Notice notice) override;
    void PostSeparately(Notice notice) override;
    void PostThen(Notice notice, std::string key, std::function<void()> afterClosed) override;

    // How many notices came so far (while keeping).
    size_t Count() const;

    // Not keeping: each notice is written and forgotten, as the watcher, which runs for
    // months, needs. A text written less than a minute ago is then only counted, so that a
    // flood of datagrams or a segment without a switch cannot fill the journal; the count is
    // told with the text's next line.
    void SetKeeping(bool keeping);

    // While a sink is set, each notice's text goes to it instead of standard error: the
    // command gathers what is said about one switch of several into that switch's line.
    void SetSink(std::function<void(const std::string&)> sink);

    // Where a notice's text (with its repeat count) is written instead of standard error,
    // with how grave it is: the watcher's log lines.
    void SetWriter(std::function<void(const Notice&)> writer);

    static constexpr std::chrono::seconds kRepeatWindow{60};
    // More texts than this and the oldest counts are forgotten.
    static constexpr size_t kMaxRepeatTexts = 64;

private:
    void Take(Notice notice);
    void Write(const Notice& notice) const;

    EventLoop& loop_;
    int fd_;
    mutable std::mutex lock_;
    size_t told_ = 0;
    bool keeping_ = true;
    std::function<void(const std::string&)> sink_;
    std::function<void(const Notice&)> writer_;
    struct Repeat {
        EventLoop::Clock::time_point written;
        int held = 0; // not written since
    };
    std::map<std::string, Repeat> repeats_;
};

// Writes each line of the text to fd as "nelumo-cli: <line>", made printable.
void WriteMessage(int fd, const std::string& text);

} // namespace nelumo::cli
