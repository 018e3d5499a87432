#pragma once

#include "cli/Target.h"

#include <string>
#include <string_view>
#include <vector>

namespace nelumo::cli {

// The switches of a targets file, or why it could not be read.
struct TargetsFileOutcome {
    enum class Problem { None, Unreadable, BadLine };
    std::vector<Target> targets; // in the file's order, each once
    std::string error;           // "FILE:LINE: ..." for a bad line
    Problem problem = Problem::None;
    bool ok() const { return problem == Problem::None; }
};

// Files larger than this are refused unread: a line per switch of a few segments.
inline constexpr size_t kMaxTargetsFileBytes = 1024 * 1024;

// One MAC or IPv4 address per line; blanks around it, empty lines and everything after a
// "#" are left out. Every bad line is told, with its number (at most the first ten).
TargetsFileOutcome ParseTargets(std::string_view text, const std::string& name);
TargetsFileOutcome ReadTargetsFile(const std::string& path);

} // namespace nelumo::cli
