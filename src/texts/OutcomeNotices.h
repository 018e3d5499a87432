#pragma once

#include "outcome/Outcome.h"
#include "platform/Notices.h"

#include <optional>

namespace nelumo {

// The one place where outcomes get their words: the message, the caption and the icon that
// the window shows in a box and the command line writes to standard error.

// The box of an outcome; none where the window shows none (done, no answer, cancelled).
std::optional<Notice> NoticeOf(const Outcome& outcome);
// The box of how an upgrade's Start ended without a transfer; none for the switch's refusal
// of the trigger, whose error reply got its box as it came.
std::optional<Notice> StartEndedNotice(const Outcome& outcome);
// The text of a check's refusal, and its box.
const char* CheckText(CheckId check);
Notice CheckNotice(CheckId check);
// A set request confirmed by its switch: "Set successful".
Notice SetConfirmedNotice();

} // namespace nelumo
