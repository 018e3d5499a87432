/*
 * Queues notices under one mutex, so any thread can push while the taker drains them front first.
 * Push merges a notice into an equal waiting one that is not separate, and keeps one step per key
 * there. PushSeparately always adds an entry of its own. Past kMaxWaiting entries or
 * kMaxStepsPerNotice steps, further ones are dropped silently.
 */
#include "platform/NoticeQueue.h"

#include <algorithm>
#include <utility>

namespace nelumo {

void NoticeQueue::Push(Notice notice, std::string key, std::function<void()> step) {
    const std::lock_guard lock(lock_);
    // Separate entries are never merged into, even when their notice is equal.
    auto entry = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& waiting) {
        return !waiting.separate && waiting.notice == notice;
    });
    if (entry == waiting_.end()) {
        // A full queue drops a new notice and its step, but an equal waiting one still takes the
        // step.
        if (waiting_.size() >= kMaxWaiting) {
            return;
        }
        waiting_.push_back(Waiting{std::move(notice), {}});
        entry = waiting_.end() - 1;
    }
    if (!step) {
        return;
    }
    // Pushing the same notice twice with key "a" leaves one entry and one step: the later one.
    for (Step& waiting : entry->steps) {
        if (waiting.key == key) {
            waiting.run = std::move(step);
            return;
        }
    }
    if (entry->steps.size() < kMaxStepsPerNotice) {
        entry->steps.push_back(Step{std::move(key), std::move(step)});
    }
}

void NoticeQueue::PushSeparately(Notice notice) {
    const std::lock_guard lock(lock_);
    if (waiting_.size() < kMaxWaiting) {
        waiting_.push_back(Waiting{std::move(notice), {}, true});
    }
}

// Moves the oldest entry out; on an empty queue it returns false and leaves next untouched.
bool NoticeQueue::TakeNext(Waiting& next) {
    const std::lock_guard lock(lock_);
    if (waiting_.empty()) {
        return false;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
    return true;
}

size_t NoticeQueue::WaitingCount() const {
    const std::lock_guard lock(lock_);
    return waiting_.size();
}

} // namespace nelumo
