#pragma once

#include "platform/qt/MessageBoxes.h"
#include "support/ListHelpers.h"

#include <deque>
#include <functional>
#include <vector>

namespace nelumo::test {

// Records every box it is asked to show and answers from a queue (Ok when empty).
class FakeMessageBoxes : public MessageBoxes {
public:
    using MessageBoxes::Show;
    MessageResult Show(const MessageBoxRequest& request) override;

    std::vector<MessageBoxRequest> shown;
    std::deque<MessageResult> answers;
    // Runs while a box is "open", so a test can make things happen meanwhile.
    std::function<void(const MessageBoxRequest&)> whileOpen;
};

inline std::vector<std::string> Shown(const FakeMessageBoxes& boxes) {
    return ShownTexts(boxes.shown);
}

} // namespace nelumo::test
