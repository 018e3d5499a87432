#pragma once

#include "platform/Timers.h"

#include <cstdint>
#include <vector>

namespace nelumo::test {

// Timers on a fake clock: nothing runs until the test advances time.
class FakeTimers : public Timers {
public:
    void SingleShot(int milliseconds, std::function<void()> step) override;

    // Moves the clock forward, running every step that falls due, in time order.
    void Advance(int64_t milliseconds);
    // Runs until no step is pending.
    void RunAll();

    int64_t now = 0;
    size_t Pending() const { return pending_.size(); }

private:
    struct Entry {
        int64_t due;
        uint64_t order;
        std::function<void()> step;
    };
    std::vector<Entry> pending_;
    uint64_t nextOrder_ = 0;
};

} // namespace nelumo::test
