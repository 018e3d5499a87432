#pragma once

#include <string>

namespace nelumo {

// What a modal message box holds: its icons and buttons, named after what the operator sees,
// and its texts. Only the window layer opens one (platform/qt/MessageBoxes.h).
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

} // namespace nelumo
