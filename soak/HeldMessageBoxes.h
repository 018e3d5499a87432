#pragma once

#include "platform/qt/MessageBoxes.h"
#include "platform/qt/QtNoticePresenter.h"

#include <cstddef>
#include <map>
#include <string>

namespace nelumo::soak {

// The operator at the soak's screen: every box is counted, stays open for a moment while the
// window goes on receiving, polling and ticking (as a real box's own event loop lets it),
// and is answered OK, questions included. While boxes are open, the window's notice
// queue is measured: how many boxes waited at most behind the open one.
class HeldMessageBoxes : public MessageBoxes {
public:
    explicit HeldMessageBoxes(int holdMs) : holdMs_(holdMs) {}

    using MessageBoxes::Show;
    MessageResult Show(const MessageBoxRequest& request) override;

    // The window's queue, measured at every box from now on.
    void Watch(const QtNoticePresenter* queue) { queue_ = queue; }
    // Measures the queue now; also called by the soak's own timer.
    void MeasureQueue();

    // Whether one of these boxes is open at the moment.
    bool IsOpen() const { return open_ > 0; }
    long Total() const { return total_; }
    // Boxes by "caption | text" (line breaks shown as \n).
    const std::map<std::string, long>& Counts() const { return counts_; }
    long Count(const std::string& text) const;
    size_t MaxWaiting() const { return maxWaiting_; }
    int MaxOpenAtOnce() const { return maxOpen_; }

private:
    const int holdMs_;
    const QtNoticePresenter* queue_ = nullptr;
    int open_ = 0;
    int maxOpen_ = 0;
    long total_ = 0;
    size_t maxWaiting_ = 0;
    std::map<std::string, long> counts_;
    std::map<std::string, long> byText_;
};

} // namespace nelumo::soak
