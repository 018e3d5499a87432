#pragma once

#include "platform/MessageBox.h"

#include <string>

namespace nelumo {

// Shows modal message boxes: the screen under the window's notice presenter and its
// questions. The program uses QtMessageBoxes; tests use a recording fake so that nothing
// ever waits for a person.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageResult Show(const MessageBoxRequest& request) = 0;

    // A box with a caption and an icon, owned by a window.
    MessageResult Show(std::string text, std::string caption, MessageIcon icon) {
        return Show(
            MessageBoxRequest{std::move(caption), std::move(text), icon, MessageButtons::Ok});
    }
    // A box raised by the application object: the program's title as caption and the
    // warning icon.
    MessageResult ShowApplication(std::string text) {
        return Show(std::move(text), kProgramTitle, MessageIcon::Warning);
    }
    MessageResult Error(std::string text) {
        return Show(std::move(text), "Error", MessageIcon::Error);
    }
};

} // namespace nelumo
