/*
 * Notices are shown at once unless hold is set, in which case they wait in the NoticeQueue until
 * CloseAll drains it. Show records the notice, runs the whileOpen hook, then each step in order,
 * so whatever a step posts is handled inside that step.
 */
#include "support/FakeNotices.h"

namespace nelumo::test {

void FakeNotices::Show(NoticeQueue::Waiting& waiting) {
    shown.push_back(waiting.notice);
    if (whileOpen) {
        whileOpen(waiting.notice);
    }
    for (NoticeQueue::Step& step : waiting.steps) {
        step.run();
    }
}

void FakeNotices::Post(Notice notice) {
    PostThen(std::move(notice), {}, {});
}

void FakeNotices::PostSeparately(Notice notice) {
    if (hold) {
        queue_.PushSeparately(std::move(notice));
        return;
    }
    NoticeQueue::Waiting now{std::move(notice), {}, true};
    Show(now);
}

void FakeNotices::PostThen(Notice notice, std::string key, std::function<void()> afterClosed) {
    if (hold) {
        queue_.Push(std::move(notice), std::move(key), std::move(afterClosed));
        return;
    }
    NoticeQueue::Waiting now{std::move(notice), {}};
    // Post passes an empty function here, so it adds no step and the key is dropped.
    if (afterClosed) {
        now.steps.push_back(NoticeQueue::Step{std::move(key), std::move(afterClosed)});
    }
    Show(now);
}

void FakeNotices::CloseAll() {
    NoticeQueue::Waiting next;
    while (queue_.TakeNext(next)) {
        Show(next);
    }
}

} // namespace nelumo::test
