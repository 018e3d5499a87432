#include "cli/CommandLine.h"
#include "cli/tool/Commands.h"
#include "files/FileIo.h"
#include "settings/CfgFolder.h"

#include <filesystem>
#include <string>

namespace {

// The cfg folder whose define.ecf the commands read: the window's. An installed watcher
// that runs as a user of its own has no such folder: it takes the installed define.ecf.
std::string SettingsFolder(nelumo::cli::Command command) {
    using namespace nelumo;
    if (BuiltCfgLayout() == CfgLayout::BesideProgram) {
        return GetCfgFolder();
    }
    if (command == cli::Command::Watch) {
        const std::string own = GetCfgFolder();
        if (std::filesystem::exists(own + "/define.ecf")) {
            return own;
        }
        return std::filesystem::path(InstalledSettingsOf(OwnCfgEnvironment().executablePath))
            .parent_path()
            .string();
    }
    return OpenCfgFolder();
}

} // namespace

int main(int argc, char** argv) {
    using namespace nelumo::cli;
    CommandContext context;
    const ParseOutcome parsed = ParseCommandLine(argc, argv);
    if (!parsed.invocation) {
        nelumo::files::WriteAll(parsed.exitCode == ExitCode::Done ? 1 : 2, parsed.text);
        return ToInt(parsed.exitCode);
    }
    context.cfgFolder = SettingsFolder(parsed.invocation->command);
    return ToInt(RunCommand(*parsed.invocation, context));
}
