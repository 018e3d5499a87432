#pragma once

#include <string>

namespace CLI {
class App;
}

namespace nelumo::cli {

// The first argument of a command line that has no place in it, found by reading the
// arguments as the parser does: options with their values, the command word, the command's
// positional arguments, everything after "--" as positional.
struct StrayArgument {
    enum class Kind {
        None,           // every argument has its place
        NoCommand,      // no command word at all
        UnknownCommand, // a word where the command belongs that names none
        UnknownOption,  // an option neither the program nor its command knows
        FlagWithValue,  // "--json=x": a value for an option that takes none
        Extra,          // an argument past the last one the command takes
    };
    Kind kind = Kind::None;
    // UnknownCommand: the word; UnknownOption and FlagWithValue: the option's name alone,
    // without what follows an "=" (and of "-pX" only "-p"). Nothing else of an argument.
    std::string name;
    int position = 0; // its index in argv: 1 for the first argument
};

StrayArgument FindStrayArgument(const CLI::App& app, int argc, const char* const* argv);

} // namespace nelumo::cli
