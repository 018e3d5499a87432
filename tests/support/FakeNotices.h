#pragma once

#include "platform/NoticeQueue.h"
#include "platform/Notices.h"

#include <functional>
#include <string>
#include <vector>

namespace nelumo::test {

// Records the notices as the operator would see them shown. Each is shown and closed at once,
// its step running inside the call that posted it; with hold, notices wait as they do for the
// program's presenter (an equal one waits once) until the test closes them.
class FakeNotices : public Notices {
public:
    void Post(Notice notice) override;
    void PostSeparately(Notice notice) override;
    void PostThen(Notice notice, std::string key, std::function<void()> afterClosed) override;

    // Shows and closes every waiting notice in order, running its steps (and showing what
    // they post).
    void CloseAll();
    size_t WaitingCount() const { return queue_.WaitingCount(); }

    std::vector<Notice> shown;
    bool hold = false;
    // Runs while a notice is shown, so that a test can make things happen meanwhile.
    std::function<void(const Notice&)> whileOpen;

private:
    void Show(NoticeQueue::Waiting& waiting);

    NoticeQueue queue_;
};

} // namespace nelumo::test
