/*
 * Sums up a run over several switches. OutcomeWord names one exit status, and RunExitCode folds
 * the statuses of all switches into one. ResultsText lays each SwitchResult out as a row of a
 * TableOutput in the chosen format, with the caller's extra columns between the outcome and the
 * message.
 */
#include "cli/RunResults.h"

namespace nelumo::cli {

std::string OutcomeWord(ExitCode exit) {
    switch (exit) {
    case ExitCode::Done:
        return "done";
    case ExitCode::Refused:
        return "refused";
    case ExitCode::Usage:
        return "usage";
    case ExitCode::NoAnswer:
        return "no answer";
    case ExitCode::LocalError:
        return "local error";
    case ExitCode::SomeFailed:
        return "some failed";
    case ExitCode::Interrupted:
    case ExitCode::Terminated:
        return "stopped";
    }
    // Reached only for a value the switch above does not name.
    return "failed";
}

ExitCode RunExitCode(const std::vector<SwitchResult>& results) {
    if (results.empty()) {
        return ExitCode::Done;
    }
    const ExitCode first = results.front().exit;
    for (const SwitchResult& result : results) {
        // Example: Done, Done, Refused gives SomeFailed, while Refused, Refused gives Refused.
        if (result.exit != first) {
            return ExitCode::SomeFailed;
        }
    }
    return first;
}

std::string ResultsText(const std::vector<SwitchResult>& results,
                        const std::vector<Column>& extraColumns, OutputFormat format, bool header) {
    std::vector<Column> columns{{"Target", "target"}, {"Outcome", "outcome"}};
    columns.insert(columns.end(), extraColumns.begin(), extraColumns.end());
    columns.push_back({"Message", "message"});
    if (format != OutputFormat::Table) {
        // The numeric exit status is a column of its own only outside the table format.
        columns.push_back({"Exit Code", "exit_code", ColumnType::Integer});
    }
    TableOutput table(columns);
    for (const SwitchResult& result : results) {
        std::vector<Cell> cells{result.target,
                                result.started ? OutcomeWord(result.exit) : "not started"};
        for (size_t i = 0; i < extraColumns.size(); ++i) {
            // A result with fewer extra values than there are extra columns gets empty cells in
            // their place.
            cells.emplace_back(i < result.extra.size() ? result.extra[i] : "");
        }
        cells.emplace_back(result.message);
        cells.emplace_back(std::to_string(ToInt(result.exit)));
        table.AddRow(std::move(cells));
    }
    return table.Write(format, header);
}

} // namespace nelumo::cli
