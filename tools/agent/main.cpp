// nelumo-agent: simulated switches for the lab network namespace (see README.md).

#include "AgentLoop.h"
#include "ConfigFile.h"
#include "LabGuard.h"
#include "SwitchConfig.h"
#include "settings/CfgFolder.h"
#include "settings/EcfFile.h"
#include "settings/EcfSettings.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

using namespace nelumo;
using namespace nelumo::agent;

namespace {

// Printed for any unknown argument, and for --send-control without a command word.
constexpr const char* kUsage =
    "usage: nelumo-agent [--switches N | --config FILE] [--ecf PATH] [--verbose]\n"
    "                    [--ready-file PATH] [--control PATH]\n"
    "       nelumo-agent [--switches N | --config FILE] --list-addresses\n"
    "       nelumo-agent --check-network [--ecf PATH]\n"
    "       nelumo-agent --send-control PATH COMMAND...\n"
    "Runs only inside the network namespace of scripts/lab.\n";

// Without --switches or --config the agent simulates eight generated switches; an empty ecfPath
// means the settings file in the configuration folder.
struct Options {
    int switchCount = 8;
    std::string configFile;
    std::string ecfPath;
    std::string readyFile;
    std::string controlPath;
    bool verbose = false;
    bool listAddresses = false;
    bool checkNetwork = false;
};

// Each startup failure reports on stderr and exits with status 2, the same status a failed
// ParseOptions leads to.
int Fail(const std::string& message) {
    std::fprintf(stderr, "nelumo-agent: %s\n", message.c_str());
    return 2;
}

// Returns false after printing what is wrong with the command line.
bool ParseOptions(int argc, char** argv, Options& options) {
    // Lets --switches and --config be refused together even when --switches repeats the default
    // count.
    bool countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read the value as an option; the message names argv[i] because i has not yet been
        // advanced.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "nelumo-agent: %s needs a value\n", argv[i]);
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--switches") {
            if (!value(text))
                return false;
            const char* end = text.data() + text.size();
            // The whole value must be a number from 1 to kMaxSwitches: "12x" stops parsing at x,
            // so next differs from end and it is refused, as are "0" and an empty value.
            auto [next, error] = std::from_chars(text.data(), end, options.switchCount);
            if (error != std::errc{} || next != end || options.switchCount < 1 ||
                options.switchCount > kMaxSwitches) {
                std::fprintf(stderr, "nelumo-agent: --switches takes 1 to %d\n", kMaxSwitches);
                return false;
            }
            countGiven = true;
        } else if (arg == "--config") {
            if (!value(options.configFile))
                return false;
        } else if (arg == "--ecf") {
            if (!value(options.ecfPath))
                return false;
        } else if (arg == "--ready-file") {
            if (!value(options.readyFile))
                return false;
        } else if (arg == "--control") {
            if (!value(options.controlPath))
                return false;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--list-addresses") {
            options.listAddresses = true;
        } else if (arg == "--check-network") {
            options.checkNetwork = true;
        } else {
            // Positional words and unknown options alike print the usage.
            std::fprintf(stderr, "%s", kUsage);
            return false;
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (countGiven && !options.configFile.empty()) {
        std::fprintf(stderr, "nelumo-agent: give --switches or --config, not both\n");
        return false;
    }
    return true;
}

// Fills switches from the config file when one is given, else generates switchCount of them;
// returns false if the file cannot be read or has any error.
bool LoadSwitches(const Options& options, std::vector<SwitchConfig>& switches) {
    if (options.configFile.empty()) {
        switches = GenerateSwitches(options.switchCount);
        return true;
    }
    std::ifstream file(options.configFile);
    if (!file) {
        std::fprintf(stderr, "nelumo-agent: cannot read %s\n", options.configFile.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    ConfigResult result = ParseConfig(text.str());
    for (const std::string& error : result.errors)
        std::fprintf(stderr, "%s: %s\n", options.configFile.c_str(), error.c_str());
    // All errors are printed and the parsed switches are kept, but any error makes startup fail.
    switches = std::move(result.switches);
    return result.errors.empty();
}

bool LoadNetwork(const std::string& ecfPath, AgentNetwork& network) {
    // One byte more than kEcfLoadLimit is read, so a file longer than the limit gives an n above
    // it instead of being cut to exactly the limit.
    uint8_t image[kEcfLoadLimit + 1];
    size_t n = 0;
    if (FILE* file = std::fopen(ecfPath.c_str(), "rb")) {
        n = std::fread(image, 1, sizeof image, file);
        std::fclose(file);
    } else {
        std::fprintf(stderr, "nelumo-agent: cannot open %s\n", ecfPath.c_str());
        return false;
    }
    EcfSettings settings;
    if (ParseEcfImage(image, n, settings) != 0) {
        std::fprintf(stderr, "nelumo-agent: %s is not a valid settings file\n", ecfPath.c_str());
        return false;
    }
    // The group entry is a fixed 15 characters; a shorter address is followed by filler.
    std::string group(settings.groupAddress);
    group = group.substr(0, group.find_first_not_of("0123456789."));
    in_addr address{};
    if (inet_pton(AF_INET, group.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 28) != 0xE) {
        std::fprintf(stderr, "nelumo-agent: %s holds no multicast group\n", ecfPath.c_str());
        return false;
    }
    network.headerTag = settings.headerTag;
    network.agentPort = settings.agentPort;
    // Traps go to the settings' group port; the group address is kept in host order.
    network.trapPort = settings.groupPort;
    network.groupAddress = ntohl(address.s_addr);
    return true;
}

// --send-control PATH COMMAND...: the words of COMMAND joined by blanks make one control line.
int SendControlMode(int argc, char** argv) {
    // argv[2] is the socket path and argv[3] the first command word, so at least four arguments
    // are needed; "--send-control PATH show all" sends the line "show all".
    if (argc < 4) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::string line = argv[3];
    for (int i = 4; i < argc; ++i)
        line += std::string(" ") + argv[i];
    // An argument holding a line break would make more than one control line.
    if (line.find_first_of("\r\n") != std::string::npos)
        return Fail("a control command is one line");
    return SendControl(argv[2], line);
}

} // namespace

int main(int argc, char** argv) {
    // The client only talks to the agent's Unix socket; it needs neither the lab nor settings.
    if (argc > 1 && std::string_view(argv[1]) == "--send-control")
        return SendControlMode(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    std::vector<SwitchConfig> switches;
    // --check-network needs only the settings file, so no switches are loaded for it.
    if (!options.checkNetwork && !LoadSwitches(options, switches))
        return 2;
    if (options.listAddresses) {
        for (const SwitchConfig& sw : switches) {
            // sw.ip is held in host order and inet_ntop wants network order.
            const uint32_t wire = htonl(sw.ip);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &wire, text, sizeof text);
            std::printf("%s\n", text);
        }
        return 0;
    }

    // Everything below sends; it must never reach a real network.
    const std::string guard = CheckLabNetwork(ListInterfaces());
    if (!guard.empty())
        return Fail("not inside the lab network (" + guard + "); start it through scripts/lab");

    AgentNetwork network;
    const std::string ecfPath =
        options.ecfPath.empty() ? GetCfgFolder() + "/" + kEcfFileName : options.ecfPath;
    if (!LoadNetwork(ecfPath, network))
        return 2;
    if (options.checkNetwork)
        return CheckNetwork(network);
    AgentOptions run;
    run.verbose = options.verbose;
    run.readyFile = options.readyFile;
    run.controlPath = options.controlPath;
    return RunAgent(std::move(switches), network, run);
}
