#include "cli/StrayArgument.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string_view>

namespace nelumo::cli {
namespace {

// "--name" of "--name=value", "-p" of "-pX": the option's name without its attached value.
std::string_view OptionName(std::string_view argument, bool& valueAttached) {
    if (argument.starts_with("--")) {
        const size_t equals = argument.find('=');
        valueAttached = equals != std::string_view::npos;
        return argument.substr(0, equals);
    }
    valueAttached = argument.size() > 2;
    return argument.substr(0, 2);
}

const CLI::App* CommandNamed(const CLI::App& app, const std::string& word) {
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(word)) {
            return command;
        }
    }
    return nullptr;
}

} // namespace

StrayArgument FindStrayArgument(const CLI::App& app, int argc, const char* const* argv) {
    using Kind = StrayArgument::Kind;
    const CLI::App* command = nullptr;
    size_t positionalsLeft = 0;
    bool onlyPositionals = false;
    size_t given = 0; // positionals of the command so far
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!onlyPositionals && argument == "--") {
            onlyPositionals = true;
            // The parser closes a list of positionals that has values at "--".
            if (given > 0) {
                positionalsLeft = 0;
            }
            continue;
        }
        if (!onlyPositionals && argument.size() > 1 && argument[0] == '-') {
            bool valueAttached = false;
            const std::string name(OptionName(argument, valueAttached));
            // The program's options are taken after the command word as well.
            const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
            if (!option) {
                option = app.get_option_no_throw(name);
            }
            if (!option) {
                return {Kind::UnknownOption, name, i};
            }
            if (option->get_items_expected_min() == 0) {
                if (valueAttached) {
                    return {Kind::FlagWithValue, name, i};
                }
            } else if (!valueAttached) {
                ++i; // its value
            }
            continue;
        }
        if (!command) {
            command = CommandNamed(app, std::string(argument));
            if (!command) {
                return {Kind::UnknownCommand, std::string(argument), i};
            }
            // A list of targets takes as many as are given.
            for (const CLI::Option* option :
                 command->get_options([](const CLI::Option* o) { return o->get_positional(); })) {
                positionalsLeft += size_t(std::max(option->get_items_expected_max(), 0));
            }
            continue;
        }
        if (positionalsLeft == 0) {
            return {Kind::Extra, "", i};
        }
        --positionalsLeft;
        ++given;
    }
    return {command ? Kind::None : Kind::NoCommand, "", 0};
}

} // namespace nelumo::cli
