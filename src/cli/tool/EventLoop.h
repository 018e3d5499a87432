#pragma once

#include "cli/tool/LoopClock.h"
#include "cli/tool/SteadyLoopClock.h"
#include "platform/Timers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace nelumo::cli {

// The command line's event loop: one poll() over the sockets it watches, the steps posted
// from other threads and the timers of the core. Everything it runs runs on the thread that
// calls Run*, as the window's event loop runs the core on its own thread. Its time and its
// waits are its clock's: the machine's unless told.
class EventLoop : public Timers {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventLoop(LoopClock& clock = SteadyLoopClock::Instance());
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // On the loop's thread: the step runs once the milliseconds have passed.
    void SingleShot(int milliseconds, std::function<void()> step) override;
    // From any thread: the step runs on the loop's thread, in the order posted.
    void Post(std::function<void()> step);
    // On the loop's thread: onReadable runs whenever fd has something to read.
    void WatchReadable(int fd, std::function<void()> onReadable);

    // On the loop's thread (a watch's callback, when a signal came): the loop runs nothing
    // more of what it holds, and every RunUntil returns false at once from now on.
    void Interrupt() { interrupted_ = true; }
    bool Interrupted() const { return interrupted_; }

    // The time by the loop's clock; from any thread.
    Clock::time_point Now() const { return clock_.Now(); }

    // Runs until done() holds, or until the deadline or an interruption; returns done(). done
    // is asked before the first wait and after everything the loop runs.
    bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);
    bool RunUntil(const std::function<bool()>& done);
    // Runs for the milliseconds, whatever happens.
    void RunFor(int milliseconds);

private:
    // Waits until the deadline at most, then runs what is due; false when nothing could be
    // waited for (poll failed).
    bool RunOnce(Clock::time_point deadline);
    void RunPosted();
    void RunDueTimers();

    struct Watch {
        int fd;
        std::function<void()> onReadable;
    };
    LoopClock& clock_;
    std::vector<Watch> watches_;
    // Timers by when they fall due, then by the order they were set.
    std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> timers_;
    uint64_t timerCount_ = 0;
    bool interrupted_ = false;

    std::mutex postedLock_;
    std::vector<std::function<void()>> posted_;
    int wakeFd_ = -1; // an eventfd written by Post
};

} // namespace nelumo::cli
