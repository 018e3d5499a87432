#pragma once

#include "platform/Notices.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace nelumo {

// The notices waiting to be shown, in order, shared between the threads that post and the
// window that shows them. An equal notice waits once; its steps wait with it, one per key, the
// latest of a key taking the place of the earlier. Bounded: a flood of distinct notices or
// steps keeps the first ones and drops the rest.
class NoticeQueue {
public:
    static constexpr size_t kMaxWaiting = 256;
    static constexpr size_t kMaxStepsPerNotice = 512;

    struct Step {
        std::string key;
        std::function<void()> run;
    };
    struct Waiting {
        Notice notice;
        std::vector<Step> steps;
        bool separate = false; // takes no later notices in
    };

    void Push(Notice notice, std::string key = {}, std::function<void()> step = {});
    // Waits as a notice of its own, whatever waits already.
    void PushSeparately(Notice notice);
    // Takes the oldest waiting notice; false when none waits.
    bool TakeNext(Waiting& next);
    size_t WaitingCount() const;

private:
    mutable std::mutex lock_;
    std::deque<Waiting> waiting_;
};

} // namespace nelumo
