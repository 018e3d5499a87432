#pragma once

#include "outcome/Outcome.h"
#include "platform/Notices.h"

namespace nelumo {

// What a device dialog does with how its request went: a value refused by a check keeps it
// open, its box over it; anything else closes it, a failed send told in a box of its own.
// Whether the dialog closes.
bool DialogCloses(const Outcome& outcome, Notices& notices);

} // namespace nelumo
