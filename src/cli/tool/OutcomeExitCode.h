#pragma once

#include "cli/ExitCode.h"
#include "outcome/Outcome.h"

namespace nelumo::cli {

// The exit status of how an operation ended, from its reason (and, for a check, which one).
ExitCode ExitCodeOf(const Outcome& outcome);

} // namespace nelumo::cli
