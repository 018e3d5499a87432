#pragma once

#include "cli/CommandLine.h"

#include <string>
#include <vector>

namespace nelumo::completions {

// nelumo-cli's completions for bash, zsh and fish, written from the description of its
// command line, so that they offer what the parser takes and nothing else. The program's
// own options (the first entry, named "") are offered before the command word and after it.
class CompletionScripts {
public:
    // Throws std::invalid_argument for a name that a shell would read as more than a word.
    explicit CompletionScripts(const std::vector<cli::CommandSummary>& commands);

    // For bash-completion's completions folder; plain bash, needing nothing from it.
    std::string Bash() const;
    // For an fpath folder: an autoloaded function that compinit binds by its #compdef line.
    std::string Zsh() const;
    // For fish's vendor_completions.d.
    std::string Fish() const;

private:
    enum class ValueKind { None, Free, Choices, File, Interface };
    // A command's positionals: none, switches (nothing to complete), or file names too (a
    // firmware image, a settings backup).
    enum class Positionals { None, Switches, Files };
    struct Option {
        std::vector<std::string> names;
        ValueKind kind = ValueKind::None;
        std::string valueName;
        std::vector<std::string> choices;
        std::string help;
    };
    struct Command {
        std::string name;
        std::string help;
        // Its own options, then the program's that it does not have itself.
        std::vector<Option> options;
        Positionals positionals = Positionals::None;
    };

    static Option MakeOption(const cli::OptionSummary& summary);

    std::vector<Option> global_;
    std::vector<Command> commands_;
};

} // namespace nelumo::completions
