#pragma once

#include <string>

namespace nelumo {

// Icons and buttons of a modal message box, named after what the operator sees.
enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The button that closed a box.
enum class MessageResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The caption of boxes that the application itself raises (text-only boxes).
inline constexpr const char* kProgramTitle = "Tarvex Nelumo";

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // A box owned by no window stands on its own instead of over the window that raised it.
    bool ownerless = false;
};

// Shows modal message boxes. The program uses a Qt implementation; tests use a
// recording fake so that nothing ever waits for a person.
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
