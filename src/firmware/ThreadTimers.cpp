#include "firmware/ThreadTimers.h"

#include <algorithm>
#include <optional>

namespace nelumo {

void ThreadTimers::Start(int id, int periodMs) {
    const std::chrono::milliseconds period(periodMs);
    periodic_[id] = Periodic{period, now_() + period};
}

void ThreadTimers::Stop(int id) {
    periodic_.erase(id);
}

void ThreadTimers::SingleShot(int milliseconds, std::function<void()> step) {
    shots_.push_back(
        Shot{now_() + std::chrono::milliseconds(milliseconds), nextOrder_++, std::move(step)});
}

void ThreadTimers::StopAll() {
    periodic_.clear();
    shots_.clear();
}

int ThreadTimers::MillisecondsToNext() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, timer] : periodic_) {
        next = next ? std::min(*next, timer.due) : timer.due;
    }
    for (const Shot& shot : shots_) {
        next = next ? std::min(*next, shot.due) : shot.due;
    }
    if (!next) {
        return -1;
    }
    const auto left = *next - now_();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    // Rounded up, so that the wait never ends before the time.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void ThreadTimers::FireDue(const std::function<void(int id)>& onTick) {
    const Clock::time_point now = now_();
    // One at a time, earliest first, looked for afresh after each: a tick may stop or start
    // timers and steps.
    for (;;) {
        std::optional<int> tick;
        Clock::time_point tickDue{};
        for (const auto& [id, timer] : periodic_) {
            if (timer.due <= now && (!tick || timer.due < tickDue)) {
                tick = id;
                tickDue = timer.due;
            }
        }
        auto shot =
            std::min_element(shots_.begin(), shots_.end(), [](const Shot& a, const Shot& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        const bool shotDue = shot != shots_.end() && shot->due <= now;
        if (!tick && !shotDue) {
            return;
        }
        if (shotDue && (!tick || shot->due <= tickDue)) {
            std::function<void()> step = std::move(shot->step);
            shots_.erase(shot);
            step();
            continue;
        }
        Periodic& timer = periodic_[*tick];
        // The next tick keeps the rhythm; ticks wholly missed are not made up.
        do {
            timer.due += timer.period;
        } while (timer.due <= now);
        onTick(*tick);
    }
}

} // namespace nelumo
