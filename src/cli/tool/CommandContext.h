#pragma once

#include <chrono>
#include <string>

namespace nelumo::cli {

// Where a command reads and writes: standard input, output and error unless told, and the
// cfg folder whose define.ecf it reads.
struct CommandContext {
    int in = 0;
    int out = 1;
    int err = 2;
    std::string cfgFolder;
    // When the program started: a timeout counts from here.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

} // namespace nelumo::cli
