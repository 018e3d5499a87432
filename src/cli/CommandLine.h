#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"

#include <optional>
#include <string>

namespace nelumo::cli {

// What a command line came to: a command to run, or a text to print and an exit status.
struct ParseOutcome {
    std::optional<Invocation> invocation;
    // --help or --version: the text for standard output, exit status Done. A usage error:
    // the text for standard error, exit status Usage.
    std::string text;
    ExitCode exitCode = ExitCode::Done;
};

// Parses nelumo-cli's arguments. Never prints and never exits: the caller does both.
ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// "ADDRESS:PORT" with an IPv4 address, or "[ADDRESS]:PORT" with an IPv6 one, and a port from
// 1 to 65535: what the watcher can listen on.
bool IsListenAddress(const std::string& text);

} // namespace nelumo::cli
