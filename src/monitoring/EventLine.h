#pragma once

#include <cstdint>
#include <string_view>

namespace nelumo {

// One event as the event log writes it, for whoever also tells it elsewhere (the watcher's
// standard error). The texts are the event's own: a trap's text is as the switch sent it.
struct EventLine {
    enum class Kind { NotAlive, AliveAgain, TrapsLeftOut, Trap, Firmware };
    Kind kind;
    std::string_view ip;
    std::string_view text; // Trap, Firmware
    uint64_t count = 0;    // TrapsLeftOut
};

} // namespace nelumo
