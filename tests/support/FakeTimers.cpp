/*
 * Keeps one-shot steps unsorted with a due time and a sequence number; Advance repeatedly takes
 * the earliest due, sets now to its time, then runs it.
 */
#include "support/FakeTimers.h"

#include <algorithm>

namespace nelumo::test {

void FakeTimers::SingleShot(int milliseconds, std::function<void()> step) {
    pending_.push_back(Entry{now + milliseconds, nextOrder_++, std::move(step)});
}

void FakeTimers::Advance(int64_t milliseconds) {
    const int64_t until = now + milliseconds;
    for (;;) {
        // Searched anew each pass, since a step may schedule more that fall due before until;
        // equal due times run in scheduling order.
        auto next = std::min_element(pending_.begin(), pending_.end(), [](auto& a, auto& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == pending_.end() || next->due > until)
            break;
        now = next->due;
        std::function<void()> step = std::move(next->step);
        pending_.erase(next);
        step();
    }
    now = until;
}

void FakeTimers::RunAll() {
    while (!pending_.empty()) {
        int64_t latest = 0;
        for (const Entry& e : pending_)
            latest = std::max(latest, e.due - now);
        Advance(latest);
    }
}

} // namespace nelumo::test
