#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"
#include "cli/tool/CommandContext.h"
#include "cli/tool/WatchTraffic.h"

namespace nelumo::cli {

// The watcher: polls the switches of the Monitor List file, receives their traps and logs
// as the window does (syslog.log beside the file), and serves the metrics until SIGTERM or
// SIGINT; SIGHUP reads the file again.
ExitCode RunWatch(const Invocation& invocation, const CommandContext& context);

} // namespace nelumo::cli
