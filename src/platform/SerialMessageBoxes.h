#pragma once

#include "platform/MessageBoxes.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace nelumo {

// Message boxes that open one at a time. A box is modal, so while it is open the window goes
// on receiving datagrams and timer ticks; a box that one of those wants to show would open
// inside the first, and a flood of datagrams from any host would stack boxes without end.
// Here, while a box is open, a further box waits in a queue and Show returns at once; the
// waiting boxes are shown in order once the open one is closed. A box that is already
// waiting (same caption, text, icon and buttons) is not queued again, so the queue holds each
// distinct message at most once.
//
// Questions (any buttons but OK alone) are the operator's own and are shown at once.
class SerialMessageBoxes : public MessageBoxes {
public:
    // Steps waiting for one box: at most this many different keys, the rest are dropped.
    static constexpr size_t kMaxStepsPerBox = 512;

    explicit SerialMessageBoxes(MessageBoxes& screen) : screen_(screen) {}

    using MessageBoxes::Show;
    MessageResult Show(const MessageBoxRequest& request) override;

    // Shows a box and runs `then` once it has been closed. When the box has to wait behind
    // another, `then` waits with it; when the same box is already waiting, `then` joins it,
    // replacing a waiting step of the same key (the latest wins), so the steps stay bounded.
    void ShowThen(const MessageBoxRequest& request, const std::string& key,
                  std::function<void()> then);

    // Whether one of our boxes is open now, and how many wait.
    bool IsOpen() const { return open_ > 0; }
    size_t WaitingCount() const { return waiting_.size(); }

private:
    struct Step {
        std::string key;
        std::function<void()> run;
    };
    struct Waiting {
        MessageBoxRequest request;
        std::vector<Step> steps;
    };

    static bool Same(const MessageBoxRequest& a, const MessageBoxRequest& b);
    MessageResult ShowNow(const MessageBoxRequest& request);
    void Enqueue(const MessageBoxRequest& request, const std::string& key,
                 std::function<void()> then);
    void RunSteps(std::vector<Step>& steps);
    void Drain();

    MessageBoxes& screen_;
    int open_ = 0;
    std::deque<Waiting> waiting_;
};

} // namespace nelumo
