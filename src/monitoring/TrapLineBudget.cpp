/*
 * Limits, for each switch address, how many trap lines reach the log. Each switch has a bucket of
 * lines that refills at one line per refill_, up to burst_. Refilled creates or refills a switch's
 * entry, Admit spends a line or counts the trap as left out, and TakeLeftOut and TakeDueSummaries
 * hand out and zero those counts. TakeDueSummaries also forgets switches that are full and owe
 * nothing. Time comes from now_, so a test can drive the clock.
 */
#include "monitoring/TrapLineBudget.h"

#include <algorithm>

namespace nelumo {

TrapLineBudget::TrapLineBudget(int burst, Clock::duration refill,
                               std::function<Clock::time_point()> now)
    : burst_(std::max(burst, 1)), refill_(std::max(refill, Clock::duration(1))),
      now_(std::move(now)) {}

void TrapLineBudget::Refill(Switch& entry, Clock::time_point now) const {
    // A clock that has not moved forward earns nothing and leaves updated as it is.
    if (now <= entry.updated) {
        return;
    }
    // The earned lines are fractional: with a 30 s refill, 45 s earns 1.5 lines, capped at the
    // burst.
    const double earned =
        std::chrono::duration<double>(now - entry.updated) / std::chrono::duration<double>(refill_);
    entry.lines = std::min(burst_, entry.lines + earned);
    entry.updated = now;
}

TrapLineBudget::Switch& TrapLineBudget::Refilled(uint32_t address, Clock::time_point now) {
    const auto [found, added] = switches_.try_emplace(address);
    Switch& entry = found->second;
    if (added) {
        // A switch seen for the first time starts with a full burst.
        entry.lines = burst_;
        entry.updated = now;
    } else {
        Refill(entry, now);
    }
    return entry;
}

bool TrapLineBudget::Admit(uint32_t address) {
    Switch& entry = Refilled(address, now_());
    if (entry.lines >= 1) {
        entry.lines -= 1;
        return true;
    }
    ++entry.leftOut;
    return false;
}

uint64_t TrapLineBudget::TakeLeftOut(uint32_t address) {
    const auto found = switches_.find(address);
    if (found == switches_.end()) {
        return 0;
    }
    return std::exchange(found->second.leftOut, 0);
}

std::vector<std::pair<uint32_t, uint64_t>> TrapLineBudget::TakeDueSummaries() {
    const Clock::time_point now = now_();
    std::vector<std::pair<uint32_t, uint64_t>> due;
    for (auto it = switches_.begin(); it != switches_.end();) {
        Switch& entry = it->second;
        Refill(entry, now);
        // A summary needs one whole line to spend; a switch with less keeps its count for a later
        // call.
        if (entry.leftOut > 0 && entry.lines >= 1) {
            entry.lines -= 1;
            due.emplace_back(it->first, std::exchange(entry.leftOut, 0));
        }
        // A switch is forgotten only when it owes nothing and is full again, which leaves it as a
        // new entry would be.
        if (entry.leftOut == 0 && entry.lines >= burst_) {
            it = switches_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

} // namespace nelumo
