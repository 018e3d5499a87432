/*
 * Builds bash, zsh and fish completion scripts for nelumo-cli from its command summaries. The
 * constructor checks that each name and choice is a plain word, turns each option into an Option
 * whose ValueKind says what its value completes to, and copies the program's own options into each
 * command that lacks one of the same names. Bash, Zsh and Fish then each write fixed shell text
 * around parts generated from global_ and commands_. A name or choice that would need quoting
 * makes construction throw std::invalid_argument, so the generators can write them bare.
 */
#include "CompletionScripts.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace nelumo::completions {
namespace {

// The option whose values are the host's network interfaces; it may be given again for each.
constexpr const char* kInterfaceOption = "--interface";
// The value name of an option or positional that takes a file's name.
constexpr const char* kFileValue = "FILE";

// What every script says of itself, after its shell's name.
constexpr const char* kHead =
    " completion for nelumo-cli, written by nelumo-completions (tools/completions) from\n"
    "# nelumo-cli's description of its command line (src/cli/CommandLine.cpp). The build writes\n"
    "# it again: change those, not this file.\n";

// Names and choices go into the scripts unquoted: letters, digits, dashes and underscores
// only; an option's name may also hold dots, as the exporters' flags do (--web.listen-address),
// which no shell reads as anything but themselves there.
bool IsWord(const std::string& text, bool dots = false) {
    // With dots false, "--web.listen-address" fails at the dot; an empty string is never a word.
    return !text.empty() && std::all_of(text.begin(), text.end(), [dots](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || (dots && c == '.');
    });
}

// Returns the text unchanged so callers can check and store in one step; the thrown message quotes
// the offending text.
std::string RequireWord(const std::string& text, bool dots = false) {
    if (!IsWord(text, dots)) {
        throw std::invalid_argument("not a plain word: \"" + text + "\"");
    }
    return text;
}

// Every separator ends a part, so empty parts are kept: "a|b|" gives a, b and an empty string, and
// an empty text gives one empty part; the loop runs while start may still begin a part, up to one
// past the last character.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The separator is added only once joined holds text, so a and b joined with "|" give "a|b".
std::string Join(const std::vector<std::string>& words, const std::string& separator) {
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : separator) + word;
    }
    return joined;
}

// Text between single quotes: in sh and zsh a quote ends the quoting, is written escaped and
// starts it again; fish takes a backslash before a quote or a backslash.
std::string ShQuoted(const std::string& text) {
    // For example it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}
std::string FishQuoted(const std::string& text) {
    // For example it's becomes 'it\'s' and a\b becomes 'a\\b'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

// _arguments reads brackets and colons in an option's text as its own syntax.
std::string ZshEscaped(const std::string& text) {
    // For example "names [a:b]" becomes "names \[a\:b\]"; a backslash is doubled so it stays a
    // literal.
    std::string escaped;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// The kinds are tested in order: an option with no value is None even if named --interface, the
// interface option wins over a FILE value name, and a value name with a bar is split into choices,
// so "json|text" gives json and text while "a||b" throws on its empty choice.
CompletionScripts::Option CompletionScripts::MakeOption(const cli::OptionSummary& summary) {
    Option option;
    for (const std::string& name : summary.names) {
        if (!name.starts_with("-")) {
            throw std::invalid_argument("an option without a dash: \"" + name + "\"");
        }
        option.names.push_back(RequireWord(name, true));
    }
    option.valueName = summary.valueName;
    option.help = summary.help;
    if (!summary.takesValue) {
        option.kind = ValueKind::None;
    } else if (Has(option.names, kInterfaceOption)) {
        option.kind = ValueKind::Interface;
    } else if (summary.valueName == kFileValue) {
        option.kind = ValueKind::File;
    } else if (summary.valueName.find('|') != std::string::npos) {
        option.kind = ValueKind::Choices;
        for (const std::string& choice : Split(summary.valueName, '|')) {
            option.choices.push_back(RequireWord(choice));
        }
    } else {
        option.kind = ValueKind::Free;
    }
    return option;
}

// commands[0], named "", holds the program's own options and its positionals are ignored; each
// later entry becomes a Command whose options are its own, followed by each global one it does not
// redefine.
CompletionScripts::CompletionScripts(const std::vector<cli::CommandSummary>& commands) {
    if (commands.empty() || !commands.front().name.empty()) {
        throw std::invalid_argument("the program's own options come first, named \"\"");
    }
    for (const cli::OptionSummary& summary : commands.front().options) {
        if (!summary.positional) {
            global_.push_back(MakeOption(summary));
        }
    }
    for (size_t i = 1; i < commands.size(); ++i) {
        Command command;
        command.name = RequireWord(commands[i].name);
        command.help = commands[i].help;
        for (const cli::OptionSummary& summary : commands[i].options) {
            if (summary.positional) {
                // A FILE among them makes file names worth offering; TARGETs alone have none.
                if (Has(summary.names, kFileValue) || summary.valueName == kFileValue) {
                    command.positionals = Positionals::Files;
                } else if (command.positionals == Positionals::None) {
                    command.positionals = Positionals::Switches;
                }
            } else {
                command.options.push_back(MakeOption(summary));
            }
        }
        // A global counts as redefined only when the name lists are equal in content and order, so
        // a command's -o alone does not hide a global with -o and --output.
        for (const Option& global : global_) {
            const bool own = std::any_of(
                command.options.begin(), command.options.end(),
                [&global](const Option& option) { return option.names == global.names; });
            if (!own) {
                command.options.push_back(global);
            }
        }
        commands_.push_back(std::move(command));
    }
}

// The script defines helper functions, finds the command word by skipping options and the values
// of global value options, then uses a case on the command to set what each option's value
// completes to and which options and positionals are offered.
std::string CompletionScripts::Bash() const {
    // What to complete after each option that takes a value, for one command ("" before the
    // command word): options with the same answer share a case arm.
    const auto valueArms = [](const std::vector<Option>& options) {
        std::vector<std::pair<std::string, std::vector<std::string>>> arms;
        for (const Option& option : options) {
            std::string action;
            switch (option.kind) {
            case ValueKind::None:
                continue;
            case ValueKind::Free:
                action = "return";
                break;
            case ValueKind::Choices:
                action = "_nelumo_cli_words \"" + Join(option.choices, " ") + "\"; return";
                break;
            case ValueKind::File:
                action = "_nelumo_cli_files; return";
                break;
            case ValueKind::Interface:
                action = "_nelumo_cli_interfaces; return";
                break;
            }
            // Options with the same action text share one arm: two options whose choices are both
            // json and text become "--a|--b) _nelumo_cli_words "json text"; return ;;". A free
            // value's action is a bare return, which leaves COMPREPLY empty so nothing is offered.
            auto arm = std::find_if(arms.begin(), arms.end(),
                                    [&action](const auto& each) { return each.first == action; });
            if (arm == arms.end()) {
                arms.push_back({action, {}});
                arm = std::prev(arms.end());
            }
            arm->second.insert(arm->second.end(), option.names.begin(), option.names.end());
        }
        std::string text = "        case $option in\n";
        for (const auto& [action, names] : arms) {
            text += "        " + Join(names, "|") + ") " + action + " ;;\n";
        }
        return text + "        esac\n";
    };
    const auto optionNames = [](const std::vector<Option>& options) {
        std::vector<std::string> names;
        for (const Option& option : options) {
            names.insert(names.end(), option.names.begin(), option.names.end());
        }
        return Join(names, " ");
    };

    // Only global options that take a value appear here: while the script scans for the command
    // word, the word after such an option is skipped, so "--output json show" finds show, not
    // json.
    std::vector<std::string> globalValueNames;
    std::vector<std::string> commandNames;
    for (const Option& option : global_) {
        if (option.kind != ValueKind::None) {
            globalValueNames.insert(globalValueNames.end(), option.names.begin(),
                                    option.names.end());
        }
    }
    for (const Command& command : commands_) {
        commandNames.push_back(command.name);
    }

    std::string out = std::string("# bash") + kHead + R"(
# Completes the words of $1 that begin with $cur, each written after $prefix.
_nelumo_cli_words() {
    local IFS=$' \t\n'
    mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "$1" -- "$cur")
}

# Completes file and folder names.
_nelumo_cli_files() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -P "$prefix" -- "$cur")
}

# Completes the host's network interfaces.
_nelumo_cli_interfaces() {
    local path names=
    for path in /sys/class/net/*; do
        [[ -e $path ]] && names+=" ${path##*/}"
    done
    _nelumo_cli_words "$names"
}

_nelumo_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} option prefix= word i
    COMPREPLY=()
    # The option whose value is being written: "--output json", or "--output=json", which
    # bash splits at the "=" unless COMP_WORDBREAKS lacks it.
    if [[ $cur == = ]]; then
        option=$prev
        cur=
    elif [[ $prev == = ]]; then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        prefix=$option=
        cur=${cur#*=}
    else
        option=$prev
    fi

    # The command: the first word that is neither an option nor an option's value.
    local command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* && ${COMP_WORDS[i+1]} == = ]]; then
            i=$((i + 2))
            continue
        fi
        case $word in
)";
    if (!globalValueNames.empty()) {
        // With no global value options this arm is left out, so no arm with an empty pattern is
        // written.
        out += "        " + Join(globalValueNames, "|") + ") i=$((i + 1)) ;;\n";
    }
    out += R"(        -*) ;;
        *) command=$word; break ;;
        esac
    done

    # What each command takes: the values of its options, its options, its positionals.
    local options positional=
    case $command in
    "")
)";
    // The "" arm covers completion before any command word has been given.
    out += valueArms(global_);
    out += "        options=\"" + optionNames(global_) + "\"\n        ;;\n";
    for (const Command& command : commands_) {
        out += "    " + command.name + ")\n";
        out += valueArms(command.options);
        out += "        options=\"" + optionNames(command.options) + "\"\n";
        if (command.positionals == Positionals::Files) {
            out += "        positional=files\n";
        }
        out += "        ;;\n";
    }
    // A command word that is not a known command gets no completion.
    out += R"(    *) return ;;
    esac
    # "--flag=": a flag takes no value.
    [[ -n $prefix ]] && return

    if [[ $cur == -* ]]; then
        _nelumo_cli_words "$options"
    elif [[ -z $command ]]; then
        _nelumo_cli_words ")" +
           Join(commandNames, " ") + R"("
    elif [[ -n $positional ]]; then
        _nelumo_cli_files
    fi
}
complete -F _nelumo_cli nelumo-cli
)";
    return out;
}

// The script hands the global options to one _arguments call with -C, which sets state to command
// or argument; in the argument state a second _arguments gets the chosen command's options and
// positionals.
std::string CompletionScripts::Zsh() const {
    // One _arguments word for each option: its names, its help, its value's message and completion.
    const auto optionWords = [](const std::vector<Option>& options, const std::string& indent) {
        std::string text;
        for (const Option& option : options) {
            // Interface options may be given again, so their spec gets the '*' prefix that lets
            // _arguments offer them more than once.
            const bool repeatable = option.kind == ValueKind::Interface;
            // Another name of the same option is not offered once one is given:
            // '(-h --help)'{-h,--help}.
            std::string names;
            // For -o and --output this gives '(-o --output)'{-o,--output}, which brace expansion
            // turns into one spec per name, each excluding the other.
            if (option.names.size() > 1) {
                names = ShQuoted("(" + Join(option.names, " ") + ")") + "{" +
                        Join(option.names, ",") + "}";
            } else {
                names = option.names.front();
            }
            // Options with a value get '=' so the value may follow in the same word after an
            // equals sign; the help in brackets and the value name are escaped for _arguments.
            std::string rest = (option.kind == ValueKind::None ? "" : "=") + std::string("[") +
                               ZshEscaped(option.help) + "]";
            if (option.kind != ValueKind::None) {
                rest += ":" + ZshEscaped(option.valueName) + ":";
            }
            switch (option.kind) {
            case ValueKind::None:
                break;
            // A single space as the action shows the value's message but offers nothing.
            case ValueKind::Free:
                rest += " ";
                break;
            case ValueKind::Choices:
                rest += "(" + Join(option.choices, " ") + ")";
                break;
            case ValueKind::File:
                rest += "_files";
                break;
            case ValueKind::Interface:
                rest += "_nelumo-cli_interfaces";
                break;
            }
            // The quoted rest is written right after the names, so brace expansion gives each name
            // the same rest: '(-o --output)'{-o,--output}'=[Format]:FORMAT:(json text)'.
            text += indent + (repeatable ? "'*'" : "") + names + ShQuoted(rest) + " \\\n";
        }
        return text;
    };

    std::string out = "#compdef nelumo-cli\n# zsh" + std::string(kHead) + R"(
# The host's network interfaces.
(( $+functions[_nelumo-cli_interfaces] )) ||
_nelumo-cli_interfaces() {
    local -a names
    names=(/sys/class/net/*(N:t))
    _wanted interfaces expl 'network interface' compadd -a names
}

_nelumo-cli() {
    local curcontext=$curcontext state state_descr line ret=1
    typeset -A opt_args
    _arguments -C -S \
)";
    out += optionWords(global_, "        ");
    out += R"(        ':command:->command' \
        '*::argument:->argument' && ret=0

    case $state in
    command)
        local -a commands
        commands=(
)";
    for (const Command& command : commands_) {
        // Each entry is name:help for _describe; a name is a plain word, so the first colon always
        // separates it from the help.
        out += "            " + ShQuoted(command.name + ":" + command.help) + "\n";
    }
    out += R"(        )
        _describe -t commands 'nelumo-cli command' commands && ret=0
        ;;
    argument)
        curcontext=${curcontext%:*:*}:nelumo-cli-$words[1]:
        case $words[1] in
)";
    for (const Command& command : commands_) {
        out += "        " + command.name + ")\n            _arguments -S \\\n";
        out += optionWords(command.options, "                ");
        // Switch positionals get a message and an empty action; file positionals get _files.
        switch (command.positionals) {
        case Positionals::None:
            break;
        case Positionals::Switches:
            out += "                '*:switch: ' \\\n";
            break;
        case Positionals::Files:
            out += "                '*:file:_files' \\\n";
            break;
        }
        out += "                && ret=0\n            ;;\n";
    }
    out += R"(        esac
        ;;
    esac
    return ret
}

_nelumo-cli "$@"
)";
    return out;
}

// Starts with helper functions that find the command word, then turns off file completion for the
// whole command; command names are offered only until one is given, global options everywhere, and
// each command's own options and file positionals only under __nelumo_cli_using for that command.
std::string CompletionScripts::Fish() const {
    // One complete line for an option, offered under a condition or everywhere.
    const auto line = [](const Option& option, const std::string& condition) {
        std::string text = "complete -c nelumo-cli";
        if (!condition.empty()) {
            text += " -n " + FishQuoted(condition);
        }
        for (const std::string& name : option.names) {
            // A name with two dashes becomes a long option and any other a short one: --output
            // gives -l output, -o gives -s o.
            text += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
        }
        // -x needs a value and offers no files; -r -F needs a value and brings back file names,
        // which the global -f turns off.
        switch (option.kind) {
        case ValueKind::None:
            break;
        case ValueKind::Free:
            text += " -x";
            break;
        case ValueKind::Choices:
            text += " -x -a " + FishQuoted(Join(option.choices, " "));
            break;
        case ValueKind::File:
            text += " -r -F";
            break;
        case ValueKind::Interface:
            text += " -x -a '(__nelumo_cli_interfaces)'";
            break;
        }
        return text + " -d " + FishQuoted(option.help) + "\n";
    };

    std::string globalValueNames;
    for (const Option& option : global_) {
        if (option.kind != ValueKind::None) {
            // The names of every global value option, separated by blanks, become the patterns of
            // one fish case, whose body drops the option so that the loop's own drop then removes
            // its value.
            globalValueNames += (globalValueNames.empty() ? "" : " ") + Join(option.names, " ");
        }
    }

    std::string out = "# fish" + std::string(kHead) + R"(
# The command given so far: the first word that is neither an option nor an option's value.
function __nelumo_cli_command
    set -l words (commandline -opc)
    set -e words[1]
    while set -q words[1]
        switch $words[1]
)";
    if (!globalValueNames.empty()) {
        out += "            case " + globalValueNames + "\n                set -e words[1]\n";
    }
    out += R"(            case '-*'
            case '*'
                echo $words[1]
                return 0
        end
        set -e words[1]
    end
    return 1
end

function __nelumo_cli_using
    set -l given (__nelumo_cli_command)
    test "$given" = "$argv[1]"
end

# The host's network interfaces.
function __nelumo_cli_interfaces
    for path in /sys/class/net/*
        string replace -r '.*/' '' -- $path
    end
end

# Files only where a file's name is asked for.
complete -c nelumo-cli -f

)";
    // Command names are offered only while no command word has been given yet.
    for (const Command& command : commands_) {
        out += "complete -c nelumo-cli -n 'not __nelumo_cli_command' -a " + command.name + " -d " +
               FishQuoted(command.help) + "\n";
    }
    out += "\n# The program's options, before the command and after it.\n";
    // Global options carry no condition, so they are offered before and after the command.
    for (const Option& option : global_) {
        out += line(option, "");
    }
    for (const Command& command : commands_) {
        out += "\n";
        const std::string condition = "__nelumo_cli_using " + command.name;
        for (const Option& option : command.options) {
            // Options the constructor copied from global_ already have a line without a condition,
            // so they are skipped; an option of the command with the same names as a global one is
            // skipped too and left to the global's line.
            const bool global =
                std::any_of(global_.begin(), global_.end(),
                            [&option](const Option& each) { return each.names == option.names; });
            if (!global) {
                out += line(option, condition);
            }
        }
        // The command's file positionals turn file completion back on, only under that command.
        if (command.positionals == Positionals::Files) {
            out += "complete -c nelumo-cli -n " + FishQuoted(condition) + " -F\n";
        }
    }
    return out;
}

} // namespace nelumo::completions
