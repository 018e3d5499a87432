#pragma once

#include "cli/tool/LoopClock.h"

namespace nelumo::cli {

// The machine's steady clock, and poll() waiting in real time.
class SteadyLoopClock : public LoopClock {
public:
    // The one every loop takes unless told otherwise; it holds no state.
    static SteadyLoopClock& Instance();

    TimePoint Now() const override;
    int Wait(pollfd* fds, size_t count, TimePoint wakeAt) override;
};

} // namespace nelumo::cli
