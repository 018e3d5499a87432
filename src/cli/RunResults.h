#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"
#include "cli/TableOutput.h"

#include <string>
#include <vector>

namespace nelumo::cli {

// How one switch of a run ended: the target as it was named, its exit status, and what was
// said about it (its last message; the switch's own words where it gave any).
struct SwitchResult {
    std::string target;
    ExitCode exit = ExitCode::Done;
    std::string message;
    std::vector<std::string> extra; // the command's own columns (an upgrade's versions)
    bool started = true;            // false: left out before anything was sent to it
};

// "done", "refused", "usage", "no answer", "local error", "stopped"; a switch left out before
// anything was sent to it is "not started".
std::string OutcomeWord(ExitCode exit);

// The run's exit status: done when every switch is, the switches' own status when all ended
// alike, SomeFailed otherwise. No switch at all: done.
ExitCode RunExitCode(const std::vector<SwitchResult>& results);

// One line per switch: target, outcome, message, then the extra columns; in JSON an object
// each, with the exit status as "exit_code".
std::string ResultsText(const std::vector<SwitchResult>& results,
                        const std::vector<Column>& extraColumns, OutputFormat format, bool header);

} // namespace nelumo::cli
