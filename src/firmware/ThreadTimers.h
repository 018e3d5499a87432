#pragma once

#include "firmware/TransferTimers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace nelumo {

// The transfer's timers on the transfer's own thread: the thread asks how long it may wait for
// a datagram, and fires what fell due. A periodic timer keeps its rhythm from its start,
// however late a tick is fired; ticks missed altogether are not made up.
class ThreadTimers : public TransferTimers {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit ThreadTimers(Now now = Clock::now) : now_(std::move(now)) {}

    void Start(int id, int periodMs) override;
    void Stop(int id) override;
    void SingleShot(int milliseconds, std::function<void()> step) override;
    void StopAll() override;

    // Milliseconds until the next timer falls due, rounded up; -1 when none runs.
    int MillisecondsToNext() const;
    // Fires everything due now, in the order it fell due: ticks through onTick, steps as they
    // are. What a tick or a step starts anew waits for its own time.
    void FireDue(const std::function<void(int id)>& onTick);

private:
    struct Periodic {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };
    struct Shot {
        Clock::time_point due;
        uint64_t order;
        std::function<void()> step;
    };

    Now now_;
    std::map<int, Periodic> periodic_;
    std::vector<Shot> shots_;
    uint64_t nextOrder_ = 0;
};

} // namespace nelumo
