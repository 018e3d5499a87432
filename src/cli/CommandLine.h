#pragma once

#include "cli/ExitCode.h"
#include "cli/Invocation.h"

#include <optional>
#include <string>
#include <vector>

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

// What the command line takes, for the shells' completions and the manual.
struct OptionSummary {
    std::vector<std::string> names; // "--timeout"; a positional's name alone ("TARGET")
    bool positional = false;
    bool takesValue = false;
    std::string valueName; // "S", "table|json|csv", "FILE"
    std::string help;
};
struct CommandSummary {
    std::string name; // "": the program's own options
    std::string help;
    std::vector<OptionSummary> options;
};
// The program's options first, then each command's, in the order of the help text.
std::vector<CommandSummary> DescribeCommandLine();

} // namespace nelumo::cli
