#include "cli/tool/SteadyLoopClock.h"

#include <algorithm>
#include <climits>

namespace nelumo::cli {

SteadyLoopClock& SteadyLoopClock::Instance() {
    static SteadyLoopClock clock;
    return clock;
}

LoopClock::TimePoint SteadyLoopClock::Now() const {
    return std::chrono::steady_clock::now();
}

int SteadyLoopClock::Wait(pollfd* fds, size_t count, TimePoint wakeAt) {
    int timeoutMs = -1;
    if (wakeAt != TimePoint::max()) {
        const auto left = wakeAt - Now();
        // Rounded up, so that a timer is never found not yet due after the wait.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        timeoutMs = int(std::clamp<long long>(ms, 0, INT_MAX));
    }
    return poll(fds, count, timeoutMs);
}

} // namespace nelumo::cli
