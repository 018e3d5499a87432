#include "platform/qt/QtNoticePresenter.h"

#include <QMetaObject>

namespace nelumo {

QtNoticePresenter::QtNoticePresenter(MessageBoxes& screen) : screen_(screen) {}

void QtNoticePresenter::Post(Notice notice) {
    queue_.Push(std::move(notice));
    ScheduleDrain();
}

void QtNoticePresenter::PostSeparately(Notice notice) {
    queue_.PushSeparately(std::move(notice));
    ScheduleDrain();
}

void QtNoticePresenter::PostThen(Notice notice, std::string key,
                                 std::function<void()> afterClosed) {
    queue_.Push(std::move(notice), std::move(key), std::move(afterClosed));
    ScheduleDrain();
}

MessageResult QtNoticePresenter::Ask(const MessageBoxRequest& question) {
    const bool wasShowing = showing_;
    showing_ = true;
    const MessageResult answer = screen_.Show(question);
    showing_ = wasShowing;
    ScheduleDrain();
    return answer;
}

void QtNoticePresenter::ScheduleDrain() {
    // Queued even on the presenter's own thread: the box opens after the poster has returned.
    QMetaObject::invokeMethod(
        this, [this] { Drain(); }, Qt::QueuedConnection);
}

void QtNoticePresenter::Drain() {
    // Only the outermost drain shows: a box is modal, and the event loop it runs may deliver
    // another drain.
    if (showing_) {
        return;
    }
    showing_ = true;
    NoticeQueue::Waiting next;
    while (queue_.TakeNext(next)) {
        const Notice& notice = next.notice;
        MessageBoxRequest box{notice.caption, notice.text, notice.icon, MessageButtons::Ok};
        box.ownerless = notice.ownerless;
        screen_.Show(box);
        for (NoticeQueue::Step& step : next.steps) {
            step.run();
        }
    }
    showing_ = false;
}

} // namespace nelumo
