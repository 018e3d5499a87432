// nelumo-completions: writes nelumo-cli's completions for one shell, at build time.
//
//   nelumo-completions bash|zsh|fish OUTPUT
#include "CompletionScripts.h"

#include "cli/CommandLine.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

// Builds the completion script for the named shell from nelumo-cli's command-line description and
// writes it to OUTPUT; exit 2 means bad usage, 1 an unusable name or an unwritable file.
int main(int argc, char** argv) {
    // Any argument count but two leaves shell empty, so it fails the check below.
    const std::string shell = argc == 3 ? argv[1] : "";
    if (shell != "bash" && shell != "zsh" && shell != "fish") {
        std::cerr << "usage: nelumo-completions bash|zsh|fish OUTPUT\n";
        return 2;
    }
    std::string script;
    try {
        const nelumo::completions::CompletionScripts scripts(nelumo::cli::DescribeCommandLine());
        script = shell == "bash" ? scripts.Bash() : shell == "zsh" ? scripts.Zsh() : scripts.Fish();
    } catch (const std::invalid_argument& error) {
        std::cerr << "nelumo-completions: " << error.what() << "\n";
        return 1;
    }
    // Opened only once the script exists, so a rejected description leaves an earlier OUTPUT
    // untouched.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script;
    if (!out.flush()) {
        std::cerr << "nelumo-completions: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
