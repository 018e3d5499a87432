#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"
#include "cli/tool/CommandContext.h"

namespace nelumo::cli {

// "monitor-list INPUT [OUTPUT]": a monitor.cfg in the window's format becomes a list written
// by hand (on OUTPUT, or standard output), and such a list becomes a monitor.cfg (OUTPUT
// needed), so that the window and the watcher can share their switches. Sends nothing.
ExitCode ConvertMonitorList(const Invocation& invocation, const CommandContext& context);

} // namespace nelumo::cli
