#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>

namespace nelumo::cli {

// Where the command line's loop takes its time from and how it waits for its descriptors:
// the machine's steady clock and poll() (SteadyLoopClock), or a clock that a test moves on
// itself, so that a discovery's seconds or a liveness tick cost no real time.
class LoopClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LoopClock() = default;
    // The time now; from any thread.
    virtual TimePoint Now() const = 0;
    // Waits until a descriptor is ready or the clock reaches wakeAt (TimePoint::max(): no
    // end), and returns what poll() returns.
    virtual int Wait(pollfd* fds, size_t count, TimePoint wakeAt) = 0;
};

} // namespace nelumo::cli
