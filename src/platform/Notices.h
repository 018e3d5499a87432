#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <string>

namespace nelumo {

// What the operator is told in a box with OK alone: a refusal, a failure, a result.
struct Notice {
    std::string text;
    std::string caption = "Error";
    MessageIcon icon = MessageIcon::Error;
    // A box owned by no window stands on its own instead of over the window.
    bool ownerless = false;
    bool operator==(const Notice&) const = default;
};

// The usual kinds: an error ("Error", error icon), and what the application object raises
// (the program's title, warning icon).
inline Notice ErrorNotice(std::string text) {
    return Notice{std::move(text), "Error", MessageIcon::Error};
}
inline Notice ApplicationNotice(std::string text) {
    return Notice{std::move(text), kProgramTitle, MessageIcon::Warning};
}

// Where everything below the windows leaves what the operator must be told. Posting never
// waits for the operator: the window's presenter shows the notices one at a time, in the
// order they came, once the call that posted them has returned to the event loop.
class Notices {
public:
    virtual ~Notices() = default;

    // From any thread. A notice equal to one still waiting is not shown twice, so that a
    // flood of datagrams cannot stack boxes.
    virtual void Post(Notice notice) = 0;
    // A box of its own even when an equal notice waits: for what an operator's action reports
    // item by item (each record of a file that is refused).
    virtual void PostSeparately(Notice notice) = 0;
    // A notice with a step that runs on the window's thread once the operator has closed
    // it. Steps wait with their notice; a step posted with the same key for an equal notice
    // that still waits takes the place of the earlier one (the latest wins).
    virtual void PostThen(Notice notice, std::string key, std::function<void()> afterClosed) = 0;

    void Error(std::string text) { Post(ErrorNotice(std::move(text))); }
};

} // namespace nelumo
