#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace nelumo {

// The watcher's budget: 20 lines in a row, then one each 30 s per switch.
inline constexpr int kTrapLineBurst = 20;
inline constexpr std::chrono::seconds kTrapLineRefill{30};

// How many trap lines each switch may write to the event log: a burst of `burst` lines, then
// one more line each `refill`. A trap beyond that is still stored and counted; the log only
// learns how many were left out, in one line, once the switch may write again. So a switch
// that floods traps cannot fill the disk, and the log still says that it flooded.
//
// Switches are known by address. Only traps that were stored reach the budget, so it holds
// at most the listed switches with recent traps: a switch whose budget is full again and
// that left nothing out is forgotten.
class TrapLineBudget {
public:
    using Clock = std::chrono::steady_clock;

    TrapLineBudget(int burst, Clock::duration refill,
                   std::function<Clock::time_point()> now = Clock::now);

    // A trap of the switch: true when its line may be written (the line is taken from the
    // budget), false when it is left out and counted.
    bool Admit(uint32_t address);
    // Traps of the switch left out since its last line, now zeroed: the caller writes them in
    // one line before the trap line that Admit allowed.
    uint64_t TakeLeftOut(uint32_t address);
    // The switches with traps left out and a line to spare, and how many each left out; each
    // takes a line from its budget and its count is zeroed. Switches with nothing left to
    // tell are forgotten.
    std::vector<std::pair<uint32_t, uint64_t>> TakeDueSummaries();

    // How many switches the budget holds now.
    size_t Size() const { return switches_.size(); }

private:
    struct Switch {
        double lines = 0; // lines it may still write, up to the burst
        Clock::time_point updated;
        uint64_t leftOut = 0;
    };
    Switch& Refilled(uint32_t address, Clock::time_point now);
    void Refill(Switch& entry, Clock::time_point now) const;

    const double burst_;
    const Clock::duration refill_;
    const std::function<Clock::time_point()> now_;
    std::map<uint32_t, Switch> switches_;
};

} // namespace nelumo
