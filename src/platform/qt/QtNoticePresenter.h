#pragma once

#include "platform/NoticeQueue.h"
#include "platform/Notices.h"
#include "platform/qt/MessageBoxes.h"

#include <QObject>

namespace nelumo {

// Every box of the program opens here, one at a time, on the thread the presenter lives on
// (the window's). A notice posted from anywhere waits in the queue; the presenter shows it
// from the event loop, never inside the call that posted it, and runs its steps once the
// operator has closed it. Notices posted while a box is open are shown after it, in order.
class QtNoticePresenter : public QObject, public Notices {
public:
    // screen shows one box and returns once it is closed.
    explicit QtNoticePresenter(MessageBoxes& screen);

    void Post(Notice notice) override;
    void PostSeparately(Notice notice) override;
    void PostThen(Notice notice, std::string key, std::function<void()> afterClosed) override;

    // An operator's question (OK and Cancel, Yes and No), asked at once by the window that
    // needs the answer; notices wait until it is answered.
    MessageResult Ask(const MessageBoxRequest& question);

    // Shows what waits now, before the window appears (the messages of start-up) or when
    // it never will (a start-up that fails).
    void ShowWaiting() { Drain(); }

    // A box of ours is open now; how many notices wait.
    bool Showing() const { return showing_; }
    size_t WaitingCount() const { return queue_.WaitingCount(); }

private:
    void ScheduleDrain();
    void Drain();

    MessageBoxes& screen_;
    NoticeQueue queue_;
    bool showing_ = false;
};

} // namespace nelumo
