/*
 * Shows OK-only message boxes one at a time over another set of message boxes. The counter open_
 * is nonzero while a box or the steps after one are running; during that time a new box, or a box
 * with a step, joins the queue instead of opening. The call that opens a box while open_ is zero
 * shows it, runs its steps, and then drains the queue in order, so that outer call shows every box
 * that waits. Show passes questions straight to the screen.
 */
#include "platform/SerialMessageBoxes.h"

#include <utility>

namespace nelumo {

// Two requests that differ only in ownerless count as different and wait separately.
bool SerialMessageBoxes::Same(const MessageBoxRequest& a, const MessageBoxRequest& b) {
    return a.caption == b.caption && a.text == b.text && a.icon == b.icon &&
           a.buttons == b.buttons && a.ownerless == b.ownerless;
}

// While the screen's modal Show runs, events can still arrive and raise boxes; the count makes
// those boxes wait instead of nesting.
MessageResult SerialMessageBoxes::ShowNow(const MessageBoxRequest& request) {
    ++open_;
    const MessageResult result = screen_.Show(request);
    --open_;
    return result;
}

void SerialMessageBoxes::Enqueue(const MessageBoxRequest& request, const std::string& key,
                                 std::function<void()> then) {
    // An equal request that already waits is reused. Otherwise a new entry is appended; a pointer
    // to a deque element stays valid after push_back.
    Waiting* entry = nullptr;
    for (Waiting& waiting : waiting_) {
        if (Same(waiting.request, request)) {
            entry = &waiting;
            break;
        }
    }
    if (entry == nullptr) {
        waiting_.push_back(Waiting{request, {}});
        entry = &waiting_.back();
    }
    // A bare box only needs to wait once.
    if (!then) {
        return;
    }
    for (Step& step : entry->steps) {
        if (step.key == key) {
            step.run = std::move(then);
            return;
        }
    }
    // A step whose key already waits is replaced above, even at the limit. A new key beyond
    // kMaxStepsPerBox is dropped.
    if (entry->steps.size() < kMaxStepsPerBox) {
        entry->steps.push_back(Step{key, std::move(then)});
    }
}

void SerialMessageBoxes::RunSteps(std::vector<Step>& steps) {
    // A box that a step raises waits in the queue too, so that it is shown once.
    ++open_;
    for (Step& step : steps) {
        step.run();
    }
    --open_;
}

void SerialMessageBoxes::Drain() {
    // Only the outermost box drains, so that boxes never nest through the queue either.
    if (open_ > 0) {
        return;
    }
    while (!waiting_.empty()) {
        // The entry is moved out and popped before it is shown, so a box queued during ShowNow
        // lands behind it and the loop still reaches it.
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        ShowNow(next.request);
        RunSteps(next.steps);
    }
}

MessageResult SerialMessageBoxes::Show(const MessageBoxRequest& request) {
    if (request.buttons != MessageButtons::Ok) {
        return ShowNow(request);
    }
    if (open_ > 0) {
        Enqueue(request, {}, nullptr);
        return MessageResult::Ok;
    }
    const MessageResult result = ShowNow(request);
    Drain();
    return result;
}

void SerialMessageBoxes::ShowThen(const MessageBoxRequest& request, const std::string& key,
                                  std::function<void()> then) {
    if (open_ > 0) {
        Enqueue(request, key, std::move(then));
        return;
    }
    ShowNow(request);
    std::vector<Step> steps;
    if (then) {
        steps.push_back(Step{key, std::move(then)});
    }
    RunSteps(steps);
    Drain();
}

} // namespace nelumo
