#pragma once

#include <functional>

namespace nelumo {

// One-shot timers on the thread that owns the user interface. Where an operation must
// pause while the window keeps receiving, it schedules its next step instead of sleeping.
class Timers {
public:
    virtual ~Timers() = default;
    virtual void SingleShot(int milliseconds, std::function<void()> step) = 0;
};

} // namespace nelumo
