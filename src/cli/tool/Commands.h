#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"
#include "cli/tool/CommandContext.h"

namespace nelumo::cli {

// Runs one command of nelumo-cli to its end: the results on out, the messages on err.
ExitCode RunCommand(const Invocation& invocation, const CommandContext& context);

} // namespace nelumo::cli
