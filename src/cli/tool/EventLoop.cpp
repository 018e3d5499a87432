/*
 * Implements the loop's passes. Each RunOnce builds a poll set from the wake eventfd and then
 * every watched descriptor, and waits through the clock until the earliest timer or the deadline.
 * It then runs, in order, the callbacks of ready watches, the posted steps and the timers now due.
 * Post is the only entry point from other threads: it appends under the mutex and writes the
 * eventfd so a wait returns early. RunUntil repeats passes, checking done, the interruption and
 * the deadline between them.
 */
#include "cli/tool/EventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace nelumo::cli {

EventLoop::EventLoop(LoopClock& clock)
    : clock_(clock), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventLoop::~EventLoop() {
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
}

// A negative delay counts as 0, so the step is due at once. The counter makes timers due at the
// same instant run in the order set: two SingleShot(0) calls get keys (now, 0) and (now, 1).
void EventLoop::SingleShot(int milliseconds, std::function<void()> step) {
    const Clock::time_point due =
        clock_.Now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    timers_.emplace(std::make_pair(due, timerCount_++), std::move(step));
}

void EventLoop::Post(std::function<void()> step) {
    {
        const std::lock_guard lock(postedLock_);
        posted_.push_back(std::move(step));
    }
    const uint64_t one = 1;
    // A full counter already wakes the loop.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void EventLoop::WatchReadable(int fd, std::function<void()> onReadable) {
    if (fd >= 0) {
        watches_.push_back(Watch{fd, std::move(onReadable)});
    }
}

// A failed pass returns done() as it stands instead of retrying a poll that keeps failing.
bool EventLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (interrupted_ || clock_.Now() >= deadline) {
            return false;
        }
        if (!RunOnce(deadline)) {
            return done();
        }
    }
    return true;
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
    return RunUntil(done, Clock::time_point::max());
}

void EventLoop::RunFor(int milliseconds) {
    // The predicate never holds, so this returns only at the deadline, on an interruption or when
    // a poll fails.
    RunUntil([] { return false; }, clock_.Now() + std::chrono::milliseconds(milliseconds));
}

bool EventLoop::RunOnce(Clock::time_point deadline) {
    Clock::time_point wakeAt = deadline;
    if (!timers_.empty()) {
        wakeAt = std::min(wakeAt, timers_.begin()->first.first);
    }
    std::vector<pollfd> fds;
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (const Watch& watch : watches_) {
        fds.push_back(pollfd{watch.fd, POLLIN, 0});
    }
    const int ready = clock_.Wait(fds.data(), fds.size(), wakeAt);
    if (ready < 0 && errno != EINTR) {
        return false;
    }
    if (ready > 0) {
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            // Reading the eventfd resets its counter to zero, so one wake covers every Post made
            // since the last read.
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
        }
        // A watch's callback may add watches: the ones polled are those up to here.
        for (size_t i = 1; i < fds.size() && !interrupted_; ++i) {
            if (fds[i].revents != 0) {
                // Copied before the call: a callback that adds a watch may reallocate watches_,
                // which would invalidate a reference into it.
                std::function<void()> onReadable = watches_[i - 1].onReadable;
                onReadable();
            }
        }
    }
    if (interrupted_) {
        // After an interruption, posted steps and timers are not run; they stay held.
        return true;
    }
    RunPosted();
    RunDueTimers();
    return true;
}

void EventLoop::RunPosted() {
    std::vector<std::function<void()>> steps;
    {
        const std::lock_guard lock(postedLock_);
        // Swapping under the lock and running outside it lets a step call Post without blocking on
        // postedLock_. Those new steps run on a later pass.
        steps.swap(posted_);
    }
    for (auto& step : steps) {
        step();
    }
}

void EventLoop::RunDueTimers() {
    const Clock::time_point now = clock_.Now();
    // Only the timers due now: one a step sets for 0 ms runs on the next pass.
    std::vector<std::function<void()>> due;
    // Due steps are moved out before any of them runs, so a step that sets a timer never changes
    // the map while this loop walks it.
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        due.push_back(std::move(timers_.begin()->second));
        timers_.erase(timers_.begin());
    }
    for (auto& step : due) {
        step();
    }
}

} // namespace nelumo::cli
