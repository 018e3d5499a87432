// The soak test driver. It runs only inside the test LAN, started by scripts/soak:
//
//   nelumo_soak --results DIR --switches-file FILE --unknown-senders A,B,...
//               [--minutes M] [--workstation A,B] [--flood-rate N] [--storm RATE:SECONDS:PAUSE]
//               [--action-seconds N] [--box-hold-ms N] [--seed N]
//
// FILE lists the agent's switch addresses, one a line, in its table order (nelumo-agent
// --list-addresses); the unknown senders are addresses the lab has put on the bridge for
// the flood. The facts land in DIR/soak-facts.txt, the run's cfg folder in DIR/cfg.
#include "Soak.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace nelumo::soak;

namespace {

// Exit status 2 separates a usage or environment error from a driver failure, which returns 1.
int Usage() {
    std::fprintf(stderr, "usage: nelumo_soak --results DIR --switches-file FILE "
                         "--unknown-senders A,B,... [--minutes M] [--workstation A,B] "
                         "[--flood-rate N] [--storm RATE:SECONDS:PAUSE] [--action-seconds N] "
                         "[--box-hold-ms N] [--seed N]\n");
    return 2;
}

// Empty items are skipped, so blank lines and a trailing separator are harmless. Any item that
// ParseDotted turns into 0 fails the whole list, and so does a list with no address at all.
// Addresses are appended, so a repeated option adds to the earlier ones.
bool ParseAddresses(const std::string& list, char separator, std::vector<uint32_t>& out) {
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, separator);) {
        if (item.empty())
            continue;
        const uint32_t address = ParseDotted(item);
        if (address == 0)
            return false;
        out.push_back(address);
    }
    return !out.empty();
}

// A file that cannot be opened reads as empty text, and the empty list then fails in
// ParseAddresses.
bool ReadAddressFile(const std::string& path, std::vector<uint32_t>& out) {
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseAddresses(text, '\n', out);
}

bool ParseOptions(int argc, char** argv, SoakOptions& options) {
    // The default is parsed only after the loop, so --workstation replaces it instead of adding to
    // it.
    std::string workstation = "198.51.100.1,203.0.113.1";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes the next argument as its value. An option left without one, or an
        // unknown option, fails the parse.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (option == "--results") {
            options.resultsDir = value;
        } else if (option == "--switches-file") {
            if (!ReadAddressFile(value, options.switches))
                return false;
        } else if (option == "--unknown-senders") {
            if (!ParseAddresses(value, ',', options.unknownSenders))
                return false;
        } else if (option == "--workstation") {
            workstation = value;
        } else if (option == "--minutes") {
            // Non-numeric text reads as 0 here. The final checks reject that for minutes and
            // action seconds but accept it for the flood rate and the box hold.
            options.minutes = std::atof(value.c_str());
        } else if (option == "--flood-rate") {
            options.floodRate = std::atoi(value.c_str());
        } else if (option == "--storm") {
            // All three fields must parse: for example, "500:10:5" means 500 per second in 10 s
            // storms with 5 s pauses.
            if (std::sscanf(value.c_str(), "%d:%d:%d", &options.stormRate, &options.stormSeconds,
                            &options.stormPauseSeconds) != 3)
                return false;
        } else if (option == "--action-seconds") {
            options.actionSeconds = std::atoi(value.c_str());
        } else if (option == "--box-hold-ms") {
            options.boxHoldMs = std::atoi(value.c_str());
        } else if (option == "--seed") {
            options.seed = std::strtoull(value.c_str(), nullptr, 10);
        } else {
            return false;
        }
    }
    // These checks run after every option has been read, so an option's value is judged whatever
    // its place on the command line.
    return ParseAddresses(workstation, ',', options.workstation) && !options.resultsDir.empty() &&
           !options.switches.empty() && !options.unknownSenders.empty() && options.minutes > 0 &&
           options.floodRate >= 0 && options.stormRate > 0 && options.stormSeconds > 0 &&
           options.stormPauseSeconds >= 0 && options.actionSeconds > 0 && options.boxHoldMs >= 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without a platform chosen by the caller, Qt renders offscreen and needs no display. This
    // must come before the QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* control = std::getenv("NELUMO_AGENT_CONTROL");
    // Both variables are required. The control socket's path comes only from the environment,
    // never from the arguments.
    if (!std::getenv("NELUMO_LAB") || control == nullptr) {
        std::fprintf(stderr, "nelumo_soak runs only inside scripts/lab, with its agent\n");
        return 2;
    }
    SoakOptions options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    options.agentControl = control;
    // The storm interval printed is the storm length plus its pause: for example, 10 s storms with
    // 5 s pauses print "every 15 s".
    std::printf("soak: %zu switches, %.1f minutes, flood %d/s, storms %d/s for %d s every %d s, "
                "seed %llu\n",
                options.switches.size(), options.minutes, options.floodRate, options.stormRate,
                options.stormSeconds, options.stormSeconds + options.stormPauseSeconds,
                static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);
    Soak soak(std::move(options));
    return soak.Run() ? 0 : 1;
}
