#pragma once

#include <functional>

namespace nelumo {

// The timers of a transfer, on the thread that runs it.
class TransferTimers {
public:
    virtual ~TransferTimers() = default;
    // A periodic timer that calls the engine's OnTimer(id); starting a running timer again
    // restarts its period.
    virtual void Start(int id, int periodMs) = 0;
    // Stopping a timer that does not run does nothing.
    virtual void Stop(int id) = 0;
    // Runs step once, milliseconds from now.
    virtual void SingleShot(int milliseconds, std::function<void()> step) = 0;
    // Stops every timer and drops every step not run yet.
    virtual void StopAll() = 0;
};

} // namespace nelumo
