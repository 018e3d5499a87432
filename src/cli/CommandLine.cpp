#include "cli/CommandLine.h"

#include "cli/StrayArgument.h"
#include "text/Utf8.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>

namespace nelumo::cli {
namespace {

constexpr double kMaxDiscoverSeconds = 600;

constexpr const char* kDescription =
    "Discovers, configures, upgrades and watches the web-managed Ethernet switches of this "
    "host's segments. A TARGET is a switch's MAC (001122aabbcc, 00:11:22:aa:bb:cc or "
    "00-11-22-AA-BB-CC) or its IPv4 address.";

constexpr const char* kFooter =
    "Passwords are never given on the command line: they are read "
    "from the terminal without echo, from --password-file FILE "
    "or, with --password-stdin, from standard input.\n\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  refused by the switch (its message on standard error)\n"
    "  2  usage: the command line is wrong, or a value fails the dialogs' checks\n"
    "  3  no answer from the switch\n"
    "  4  local error (a file, a socket)\n"
    "  130  stopped by SIGINT (Ctrl-C); standard error tells what was done\n"
    "  143  stopped by SIGTERM; standard error tells what was done";

// A value as a refusal names it: quoted, or, when it was written after an "=", not at all
// (the value of a mistyped option there may be a password).
constexpr const char* kHiddenValue = "the value given after \"=\"";

// The seconds of --timeout: a plain number above 0, at most ten minutes.
std::string CheckSeconds(const std::string& text, const std::string& shown) {
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kMaxDiscoverSeconds) {
        return "the timeout is a number of seconds above 0 and at most 600, not " + shown;
    }
    return "";
}

std::string CheckOnOff(const std::string& text, const std::string& shown) {
    return text == "on" || text == "off" ? "" : "on or off, not " + shown;
}

std::string CheckTarget(const std::string& text, const std::string& shown) {
    return ParseTarget(text) ? "" : shown + " is neither a MAC nor an IPv4 address";
}

std::string CheckListen(const std::string& text, const std::string& shown) {
    return IsListenAddress(text) ? ""
                                 : shown + " is not ADDRESS:PORT (IPv4) or [ADDRESS]:PORT (IPv6) "
                                           "with a port from 1 to 65535";
}

// The settings "set" takes as texts; the switch's own checks judge them.
struct SettingOption {
    const char* flag;
    const char* help;
    const char* type;
    std::optional<std::string> SettingsChange::*field;
};
constexpr SettingOption kSettingOptions[] = {
    {"--ip", "The switch's IPv4 address", "A", &SettingsChange::ip},
    {"--mask", "Its subnet mask", "M", &SettingsChange::mask},
    {"--gateway", "Its default gateway", "G", &SettingsChange::gateway},
    {"--trap-ip", "Where it sends its traps", "T", &SettingsChange::trapIp},
    {"--system-name", "Its system name", "S", &SettingsChange::systemName},
    {"--location", "Its location", "L", &SettingsChange::location},
};

using ValueCheck = std::string (*)(const std::string& text, const std::string& shown);

// The values written after an "=" in the arguments ("--timeout=2s" gives "2s").
using HiddenValues = std::set<std::string, std::less<>>;
HiddenValues ValuesAfterEquals(int argc, const char* const* argv) {
    HiddenValues values;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const size_t equals = argument.find('=');
        if (argument.starts_with("-") && equals != std::string_view::npos) {
            values.emplace(argument.substr(equals + 1));
        }
    }
    return values;
}

CLI::Validator Check(ValueCheck check, const HiddenValues& hidden) {
    return CLI::Validator(
        [check, &hidden](std::string& text) {
            return check(text, hidden.contains(text) ? std::string(kHiddenValue)
                                                     : "\"" + text::Excerpt(text) + "\"");
        },
        "");
}

CLI::Option* AddTarget(CLI::App& command, std::string& targetText, const HiddenValues& hidden) {
    return command.add_option("TARGET", targetText, "The switch: its MAC or its IPv4 address")
        ->required()
        ->type_name("")
        ->check(Check(CheckTarget, hidden));
}

// The subcommand's own help ends with the same notes as the program's.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->footer(kFooter);
    return command;
}

// "discover, show, ... or watch"
std::string CommandNames(const CLI::App& app) {
    const std::vector<const CLI::App*> commands = app.get_subcommands({});
    std::string names;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) {
            names += i + 1 == commands.size() ? " or " : ", ";
        }
        names += commands[i]->get_name();
    }
    return names;
}

std::string UsageText(const std::string& what, const std::string& helpCommand) {
    return "nelumo-cli: " + what + "\nRun \"" + helpCommand + " --help\" for more information.\n";
}

// What the parser's error says in words. An argument without its place comes first, named
// by its position or its option's name alone: the parser's own text would repeat it, and the
// value after an unknown option or after an "=" may be a password. Otherwise the parser's
// text is taken where it names options and the values our checks showed.
std::string ErrorText(const CLI::ParseError& error, const CLI::App& app, int argc,
                      const char* const* argv) {
    const StrayArgument stray = FindStrayArgument(app, argc, argv);
    switch (stray.kind) {
    case StrayArgument::Kind::None:
        break;
    case StrayArgument::Kind::NoCommand:
        return "a command is needed: " + CommandNames(app);
    case StrayArgument::Kind::UnknownCommand:
        return "unknown command \"" + text::Excerpt(stray.name) + "\"";
    case StrayArgument::Kind::UnknownOption:
        return "unknown option " + text::Excerpt(stray.name);
    case StrayArgument::Kind::FlagWithValue:
        return stray.name + " takes no value";
    case StrayArgument::Kind::Extra:
        return "argument " + std::to_string(stray.position) + " was not expected";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) ||
        dynamic_cast<const CLI::RequiredError*>(&error) ||
        dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        return error.what();
    }
    return "the arguments cannot be read";
}

} // namespace

bool IsListenAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || port[0] == '0' ||
        std::stoi(port) > 65535) {
        return false;
    }
    unsigned char parsed[16];
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), parsed) == 1;
    }
    return ::inet_pton(AF_INET, host.c_str(), parsed) == 1;
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    // The parser's error would repeat the password it did not expect.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        for (const std::string_view option : {"--password", "--new-password"}) {
            if (argument == option ||
                (argument.starts_with(option) && argument[option.size()] == '=')) {
                return {std::nullopt,
                        UsageText("passwords are not given on the command line: use "
                                  "--password-file FILE, --password-stdin or the terminal",
                                  "nelumo-cli"),
                        ExitCode::Usage};
            }
        }
    }
    Invocation invocation;
    std::string targetText;
    std::string dhcpText;
    const HiddenValues hidden = ValuesAfterEquals(argc, argv);

    CLI::App app(kDescription, "nelumo-cli");
    app.footer(kFooter);
    app.require_subcommand(1);
    // The options below are for every command, written before or after it.
    app.fallthrough();
    app.set_version_flag("--version", std::string("nelumo-cli ") + NELUMO_VERSION,
                         "Print the version and exit");
    app.add_option("--password-file", invocation.passwordFile,
                   "Read the switch's password from the first line of FILE")
        ->type_name("FILE");
    app.add_flag("--password-stdin", invocation.passwordStdin,
                 "Read the password from standard input");

    CLI::App* discover = AddCommand(app, "discover", "List the switches that answer a discovery");
    discover->add_option("--timeout", invocation.timeoutSeconds, "Wait S seconds for answers")
        ->type_name("S")
        ->check(Check(CheckSeconds, hidden))
        ->capture_default_str();
    discover->add_flag("--json", invocation.json, "Write JSON instead of a table");

    CLI::App* show = AddCommand(app, "show", "Show one switch's settings");
    AddTarget(*show, targetText, hidden);
    show->add_flag("--json", invocation.json, "Write JSON instead of a table");

    CLI::App* set = AddCommand(app, "set", "Change a switch's settings");
    AddTarget(*set, targetText, hidden);
    SettingsChange& change = invocation.change;
    std::string settingTexts[std::size(kSettingOptions)];
    for (size_t i = 0; i < std::size(kSettingOptions); ++i) {
        const SettingOption& setting = kSettingOptions[i];
        set->add_option(setting.flag, settingTexts[i], setting.help)->type_name(setting.type);
    }
    set->add_option("--dhcp", dhcpText, "Whether it takes its address by DHCP")
        ->type_name("on|off")
        ->check(Check(CheckOnOff, hidden));
    set->add_option("--from", change.fromFile,
                    "Apply the switch's entry of a settings backup (the options above override "
                    "it)")
        ->type_name("FILE");

    CLI::App* password = AddCommand(app, "password", "Change a switch's password");
    AddTarget(*password, targetText, hidden);
    password
        ->add_option("--new-password-file", invocation.newPasswordFile,
                     "Read the new password from the first line of FILE")
        ->type_name("FILE");

    CLI::App* dhcpRefresh =
        AddCommand(app, "dhcp-refresh", "Make a switch ask its DHCP server for its address again");
    AddTarget(*dhcpRefresh, targetText, hidden);

    CLI::App* upgrade = AddCommand(app, "upgrade", "Upgrade a switch's firmware from FILE");
    AddTarget(*upgrade, targetText, hidden);
    upgrade->add_option("FILE", invocation.imageFile, "The firmware image")
        ->required()
        ->type_name("");

    CLI::App* backup =
        AddCommand(app, "backup", "List every discovered switch's settings, no passwords");
    backup->add_option("--timeout", invocation.timeoutSeconds, "Wait S seconds for answers")
        ->type_name("S")
        ->check(Check(CheckSeconds, hidden))
        ->capture_default_str();
    backup->add_flag("--json", invocation.json,
                     "Write the settings backup, as JSON, that \"set --from\" reads");

    CLI::App* watch = AddCommand(
        app, "watch", "Poll the Monitor List's switches, log their traps and serve /metrics");
    watch
        ->add_option("--monitor-file", invocation.monitorFile,
                     "The Monitor List, in the window's monitor.cfg format")
        ->type_name("FILE")
        ->required();
    watch
        ->add_option("--listen", invocation.listen,
                     "Serve /metrics on ADDRESS:PORT ([ADDRESS]:PORT for IPv6)")
        ->type_name("ADDRESS:PORT")
        ->check(Check(CheckListen, hidden))
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, app.help(), ExitCode::Done};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, std::string(version.what()) + "\n", ExitCode::Done};
    } catch (const CLI::ParseError& error) {
        std::string helpCommand = "nelumo-cli";
        for (const CLI::App* command : app.get_subcommands()) {
            helpCommand += " " + command->get_name();
        }
        return {std::nullopt, UsageText(ErrorText(error, app, argc, argv), helpCommand),
                ExitCode::Usage};
    }

    if (!invocation.passwordFile.empty() && invocation.passwordStdin) {
        return {std::nullopt,
                UsageText("--password-file and --password-stdin exclude each other", "nelumo-cli"),
                ExitCode::Usage};
    }
    const CLI::App* chosen = app.get_subcommands().front();
    const std::pair<const CLI::App*, Command> commands[] = {
        {discover, Command::Discover},
        {show, Command::Show},
        {set, Command::Set},
        {password, Command::Password},
        {dhcpRefresh, Command::DhcpRefresh},
        {upgrade, Command::Upgrade},
        {backup, Command::Backup},
        {watch, Command::Watch},
    };
    for (const auto& [command, code] : commands) {
        if (command == chosen) {
            invocation.command = code;
        }
    }
    if (!targetText.empty()) {
        invocation.target = *ParseTarget(targetText);
    }
    if (invocation.command == Command::Set) {
        for (size_t i = 0; i < std::size(kSettingOptions); ++i) {
            if (set->count(kSettingOptions[i].flag) > 0) {
                change.*kSettingOptions[i].field = settingTexts[i];
            }
        }
        if (set->count("--dhcp") > 0) {
            change.dhcp = dhcpText == "on";
        }
        if (change == SettingsChange{}) {
            return {std::nullopt,
                    UsageText("set: nothing to change: give --ip, --mask, --gateway, --trap-ip, "
                              "--system-name, --location, --dhcp or --from",
                              "nelumo-cli set"),
                    ExitCode::Usage};
        }
    }
    return {invocation, "", ExitCode::Done};
}

} // namespace nelumo::cli
