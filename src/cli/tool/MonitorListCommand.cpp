/*
 * Picks the direction of conversion from what INPUT reads as. INPUT is first read as the window's
 * binary monitor file; if that yields records, a text or YAML list is written. Otherwise INPUT is
 * read as a hand-written target list and converted to a monitor file, which must go to a named
 * OUTPUT. Messages go to err, and a converted list with no OUTPUT goes to out.
 */
#include "cli/tool/MonitorListCommand.h"

#include "cli/tool/CliNotices.h"
#include "files/FileIo.h"
#include "monitoring/MonitorListFile.h"
#include "monitoring/TargetList.h"

namespace nelumo::cli {

ExitCode ConvertMonitorList(const Invocation& invocation, const CommandContext& context) {
    const std::string& input = invocation.monitorFile;
    const std::string& output = invocation.targetList;
    // The window's format is recognised by being one: whole records that read back as a list.
    const MonitorFileRead binary = ReadWholeMonitorFile(input);
    // A binary read that succeeds with no records falls through to the list reader, so an empty
    // monitor file is judged as a list.
    if (binary.ok() && !binary.records.empty()) {
        const std::string text = IsYamlPath(output) ? TargetListYamlText(binary.records)
                                                    : TargetListText(binary.records);
        if (output.empty()) {
            // A failed write to standard output gives a local error without a message.
            return files::WriteAll(context.out, text) ? ExitCode::Done : ExitCode::LocalError;
        }
        if (files::ReplaceFile(output, text.data(), text.size()) != files::ReplaceError::None) {
            WriteMessage(context.err, "Cannot write " + output + ".");
            return ExitCode::LocalError;
        }
        return ExitCode::Done;
    }
    const TargetListRead list = ReadTargetList(input);
    if (!list.ok()) {
        WriteMessage(context.err, list.error + ".");
        // An input that could not even be opened is a local error; one that opened but reads as
        // neither format is a usage error.
        return binary.problem == MonitorFileProblem::NotOpened ? ExitCode::LocalError
                                                               : ExitCode::Usage;
    }
    if (output.empty()) {
        WriteMessage(context.err, "A monitor.cfg is not written to standard output: name OUTPUT.");
        return ExitCode::Usage;
    }
    if (!WriteMonitorFile(output, list.records)) {
        WriteMessage(context.err, "Cannot write " + output + ".");
        return ExitCode::LocalError;
    }
    return ExitCode::Done;
}

} // namespace nelumo::cli
