/*
 * Stands in for the message box layer in the soak. Each request is counted under two keys, then
 * held open for holdMs in a nested event loop. It returns Yes to questions and Ok otherwise. The
 * window's notice queue is sampled before and after each hold.
 */
#include "HeldMessageBoxes.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace nelumo::soak {

namespace {

// Turns each line break into the two characters backslash and n, so a key prints on one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

} // namespace

void HeldMessageBoxes::MeasureQueue() {
    // Does nothing until Watch has been given a queue.
    if (queue_ != nullptr)
        maxWaiting_ = std::max(maxWaiting_, queue_->WaitingCount());
}

long HeldMessageBoxes::Count(const std::string& text) const {
    const auto found = byText_.find(text);
    return found == byText_.end() ? 0 : found->second;
}

MessageResult HeldMessageBoxes::Show(const MessageBoxRequest& request) {
    ++total_;
    ++counts_[request.caption + " | " + OneLine(request.text)];
    ++byText_[request.text];
    ++open_;
    maxOpen_ = std::max(maxOpen_, open_);
    MeasureQueue();
    // Other events run during the hold, so another Show can start inside this one. That is how
    // open_ can rise above 1.
    QEventLoop reading;
    QTimer::singleShot(holdMs_, &reading, &QEventLoop::quit);
    reading.exec();
    MeasureQueue();
    --open_;
    return request.buttons == MessageButtons::YesNo ||
                   request.buttons == MessageButtons::YesNoCancel
               ? MessageResult::Yes
               : MessageResult::Ok;
}

} // namespace nelumo::soak
