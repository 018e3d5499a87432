/*
 * Routes the core's notices to a sink, a writer or a descriptor, under one mutex that the setters
 * share with Take. With a sink set, a notice goes only to the sink. Otherwise, while keeping, each
 * notice is written and counted. When not keeping, a text repeated within kRepeatWindow is held
 * back, and its count goes out with its next writing.
 */
#include "cli/tool/CliNotices.h"

#include "files/FileIo.h"
#include "text/Utf8.h"

#include <algorithm>

namespace nelumo::cli {

// A trailing "\n" yields a last empty line, so "a\n" writes "nelumo-cli: a" and "nelumo-cli: "; a
// "\r" ending a line is dropped, and all lines go out in one write.
void WriteMessage(int fd, const std::string& text) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out += "nelumo-cli: " + text::PrintableUtf8(line) + "\n";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    files::WriteAll(fd, out);
}

CliNotices::CliNotices(EventLoop& loop, int fd) : loop_(loop), fd_(fd) {}

void CliNotices::Take(Notice notice) {
    std::unique_lock lock(lock_);
    if (sink_) {
        ++told_;
        // The sink is copied and the lock released before the call, so the sink may call back into
        // this object without blocking on the non-recursive mutex.
        const auto sink = sink_;
        lock.unlock();
        sink(notice.text);
        return;
    }
    if (keeping_) {
        Write(notice);
        ++told_;
        return;
    }
    const EventLoop::Clock::time_point now = loop_.Now();
    auto repeat = repeats_.find(notice.text);
    // Written at 0 s and told again at 10 s and 20 s: both are held, and at 70 s the text is
    // written with "(2 more times since it was last told)".
    if (repeat != repeats_.end() && now - repeat->second.written < kRepeatWindow) {
        ++repeat->second.held;
        return;
    }
    if (repeat == repeats_.end()) {
        if (repeats_.size() >= kMaxRepeatTexts) {
            // Every remembered text is forgotten at once, not only the oldest.
            repeats_.clear();
        }
        repeat = repeats_.emplace(notice.text, Repeat{}).first;
    }
    if (repeat->second.held > 0) {
        notice.text +=
            "\n(" + std::to_string(repeat->second.held) + " more times since it was last told)";
    }
    Write(notice);
    repeat->second = Repeat{now, 0};
}

void CliNotices::Write(const Notice& notice) const {
    if (writer_) {
        writer_(notice);
    } else {
        WriteMessage(fd_, notice.text);
    }
}

void CliNotices::Post(Notice notice) {
    Take(std::move(notice));
}

void CliNotices::PostSeparately(Notice notice) {
    Take(std::move(notice));
}

void CliNotices::PostThen(Notice notice, std::string, std::function<void()> afterClosed) {
    Take(std::move(notice));
    // The step is queued on the loop rather than run here, so it runs after Post has returned.
    loop_.Post(std::move(afterClosed));
}

size_t CliNotices::Count() const {
    const std::lock_guard lock(lock_);
    return told_;
}

void CliNotices::SetSink(std::function<void(const std::string&)> sink) {
    const std::lock_guard lock(lock_);
    sink_ = std::move(sink);
}

void CliNotices::SetWriter(std::function<void(const Notice&)> writer) {
    const std::lock_guard lock(lock_);
    writer_ = std::move(writer);
}

void CliNotices::SetKeeping(bool keeping) {
    const std::lock_guard lock(lock_);
    keeping_ = keeping;
}

} // namespace nelumo::cli
