#include "cli/TargetsFile.h"

#include "files/FileIo.h"
#include "text/Utf8.h"

#include <algorithm>

namespace nelumo::cli {
namespace {

constexpr int kMaxToldLines = 10;

std::string_view Trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

TargetsFileOutcome ParseTargets(std::string_view text, const std::string& name) {
    TargetsFileOutcome outcome;
    int told = 0;
    int bad = 0;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        const std::optional<Target> target = ParseTarget(line);
        if (!target) {
            ++bad;
            if (told++ < kMaxToldLines) {
                outcome.error += (outcome.error.empty() ? "" : "\n") + name + ":" +
                                 std::to_string(number) + ": \"" + text::Excerpt(line) +
                                 "\" is neither a MAC nor an IPv4 address";
            }
            continue;
        }
        if (std::find(outcome.targets.begin(), outcome.targets.end(), *target) ==
            outcome.targets.end()) {
            outcome.targets.push_back(*target);
        }
    }
    if (bad > kMaxToldLines) {
        outcome.error +=
            "\n" + name + ": " + std::to_string(bad - kMaxToldLines) + " more lines name no switch";
    }
    if (bad > 0) {
        outcome.targets.clear();
        outcome.problem = TargetsFileOutcome::Problem::BadLine;
    }
    return outcome;
}

TargetsFileOutcome ReadTargetsFile(const std::string& path) {
    std::string contents(kMaxTargetsFileBytes + 1, '\0');
    const files::ReadResult read = files::ReadAtMost(path, contents.data(), contents.size());
    TargetsFileOutcome outcome;
    outcome.problem = TargetsFileOutcome::Problem::Unreadable;
    if (!read.opened) {
        outcome.error = "cannot open the targets file " + path + ": not a readable file";
    } else if (read.failed) {
        outcome.error = "cannot read the targets file " + path;
    } else if (read.count > kMaxTargetsFileBytes) {
        outcome.error = "the targets file " + path + " is larger than 1 MiB";
    } else {
        contents.resize(read.count);
        return ParseTargets(contents, path);
    }
    return outcome;
}

} // namespace nelumo::cli
