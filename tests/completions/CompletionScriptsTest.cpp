/*
 * Tests CompletionScripts, which is built from a list of CommandSummary and produces Bash, Zsh and
 * Fish completion scripts. One test gives it a small made-up command line and checks that each
 * script carries that description's words and none of nelumo-cli's own. The other test spoils one
 * name at a time and expects the constructor to throw std::invalid_argument.
 */
#include "CompletionScripts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace nelumo::completions {
namespace {

using cli::CommandSummary;
using cli::OptionSummary;

// Another command line than nelumo-cli's: what the scripts offer comes from it alone.
std::vector<CommandSummary> Description() {
    // The first entry, with an empty name, holds the program's own options; the last case below
    // shows it must come first. "red|green" is the value name that the choice case treats as the
    // list of values.
    return {
        {"", "", {{{"--help", "-h"}, false, false, "", "Print this help"}}},
        {"frob",
         "Frob a switch",
         {{{"--colour"}, false, true, "red|green", "Its colour"},
          {{"--log"}, false, true, "FILE", "Log to FILE"},
          {{"FILE"}, true, true, "", "The image"}}},
    };
}

TEST(CompletionScripts, EachShellOffersWhatTheDescriptionHolds) {
    const CompletionScripts scripts(Description());
    for (const std::string& script : {scripts.Bash(), scripts.Zsh(), scripts.Fish()}) {
        // Words are searched without their dashes, so the check holds however each shell writes an
        // option.
        for (const char* word : {"frob", "colour", "red", "green", "log", "help"}) {
            EXPECT_NE(script.find(word), std::string::npos) << word << " in\n" << script;
        }
        // These belong to nelumo-cli's command line; finding none shows that the scripts hold
        // nothing beyond the given description.
        for (const char* word : {"discover", "--interface", "--password-file"}) {
            EXPECT_EQ(script.find(word), std::string::npos) << word << " in\n" << script;
        }
    }
}

// A name the shells would read as more than one word, or as code, stops the build.
TEST(CompletionScripts, ANameThatIsNotAPlainWordIsRefused) {
    const struct {
        const char* what;
        void (*spoil)(std::vector<CommandSummary>&);
    } cases[] = {
        {"command", [](auto& commands) { commands[1].name = "frob;rm"; }},
        {"option", [](auto& commands) { commands[1].options[0].names = {"--col our"}; }},
        {"choice", [](auto& commands) { commands[1].options[0].valueName = "red|$(x)"; }},
        {"option without a dash", [](auto& commands) { commands[0].options[0].names = {"h"}; }},
        {"program's options not first", [](auto& commands) { commands[0].name = "frob"; }},
    };
    for (const auto& each : cases) {
        std::vector<CommandSummary> commands = Description();
        each.spoil(commands);
        // Each case starts from a fresh Description, so exactly one name is spoiled when the
        // constructor runs.
        EXPECT_THROW(CompletionScripts{commands}, std::invalid_argument) << each.what;
    }
}

} // namespace
} // namespace nelumo::completions
