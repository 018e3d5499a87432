#pragma once

#include "cli/tool/LoopClock.h"

#include <atomic>

namespace nelumo::test {

// A clock that stands still while something is ready and jumps to the loop's next wake-up
// when nothing is: a command's seconds of waiting pass at once, in the order they would.
// With nothing to wake up for, it waits for the descriptors in real time (a thread's step).
class VirtualLoopClock : public cli::LoopClock {
public:
    TimePoint Now() const override { return TimePoint(Duration(now_.load())); }
    int Wait(pollfd* fds, size_t count, TimePoint wakeAt) override {
        const int ready = poll(fds, count, 0);
        if (ready != 0) {
            return ready;
        }
        if (wakeAt == TimePoint::max()) {
            return poll(fds, count, -1);
        }
        if (wakeAt > Now()) {
            now_ = wakeAt.time_since_epoch().count();
        }
        return 0;
    }

private:
    using Duration = TimePoint::duration;
    // An hour in: far from the clock's epoch, as the steady clock is.
    std::atomic<Duration::rep> now_{
        std::chrono::duration_cast<Duration>(std::chrono::hours(1)).count()};
};

} // namespace nelumo::test
