/*
 * Reads a size-bounded targets file and parses it line by line into Targets. ReadTargetsFile turns
 * each read failure into a message with the Unreadable problem. It hands readable contents to
 * ParseTargets, which sets its own problem.
 */
#include "cli/TargetsFile.h"

#include "files/FileIo.h"
#include "text/ListLines.h"
#include "text/Utf8.h"

#include <algorithm>

namespace nelumo::cli {

TargetsFileOutcome ParseTargets(std::string_view text, const std::string& name) {
    TargetsFileOutcome outcome;
    text::BadLines bad(name);
    text::ForEachListLine(text, [&](int number, std::string_view line) {
        const std::optional<Target> target = ParseTarget(line);
        if (!target) {
            bad.Add(number, text::QuotedExcerpt(line) + " is neither a MAC nor an IPv4 address");
        } else if (std::find(outcome.targets.begin(), outcome.targets.end(), *target) ==
                   outcome.targets.end()) {
            outcome.targets.push_back(*target);
        }
    });
    if (bad.Any()) {
        outcome.error = bad.Text("lines name no switch");
        // Any bad line drops every target, so a command never acts on part of a file.
        outcome.targets.clear();
        outcome.problem = TargetsFileOutcome::Problem::BadLine;
    }
    return outcome;
}

TargetsFileOutcome ReadTargetsFile(const std::string& path) {
    std::string contents;
    TargetsFileOutcome outcome;
    // Set before the read so that every failure case below leaves Unreadable.
    outcome.problem = TargetsFileOutcome::Problem::Unreadable;
    switch (files::ReadSmallFile(path, kMaxTargetsFileBytes, contents)) {
    case files::SmallFileRead::Read:
        return ParseTargets(contents, path);
    case files::SmallFileRead::NotOpened:
        outcome.error = "cannot open the targets file " + path + ": not a readable file";
        break;
    case files::SmallFileRead::Failed:
        outcome.error = "cannot read the targets file " + path;
        break;
    case files::SmallFileRead::TooLarge:
        // The 1 MiB in this text is kMaxTargetsFileBytes.
        outcome.error = "the targets file " + path + " is larger than 1 MiB";
        break;
    }
    return outcome;
}

} // namespace nelumo::cli
