/*
 * Turns the program's arguments into an Invocation, or into help, version or usage text paired
 * with an exit code. ParseCommandLine first refuses any --password option outright, then builds a
 * Grammar: a CLI11 parser with one subcommand per Command, whose options write straight into the
 * Grammar's Invocation and raw text fields. After parsing it settles what the parser cannot, such
 * as the upgrade image, how targets were given, the output format, the field list, canaries, the
 * watch source and the set changes. Value checks reach CLI11 through Check, which words a refused
 * value as hidden when it was written after an "=". DescribeCommandLine builds the same Grammar
 * without parsing, to list every command's options.
 */
#include "cli/CommandLine.h"

#include "cli/StrayArgument.h"
#include "text/Utf8.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>

namespace nelumo::cli {
namespace {

// Upper bounds for the checks below. CheckSeconds writes "600" literally in its refusal, so
// changing this constant means changing that text too.
constexpr double kMaxDiscoverSeconds = 600;
constexpr int kMaxRetries = 10;
constexpr int kMaxParallel = 16;
constexpr int kMaxSwitches = 256;

constexpr const char* kDescription =
    "Discovers, configures, upgrades and watches the web-managed Ethernet switches of this "
    "host's segments. A TARGET is a switch's MAC (001122aabbcc, 00:11:22:aa:bb:cc or "
    "00-11-22-AA-BB-CC) or its IPv4 address.";

// Ends the program's help and, through AddCommand, each subcommand's help as well. diff puts its
// own exit-status line in front of it.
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
    "  5  some of the switches done, others not: each one's line says how it ended\n"
    "  130  stopped by SIGINT (Ctrl-C); standard error tells what was done\n"
    "  143  stopped by SIGTERM; standard error tells what was done";

// A value as a refusal names it: quoted, or, when it was written after an "=", not at all
// (the value of a mistyped option there may be a password).
constexpr const char* kHiddenValue = "the value given after \"=\"";

// The seconds of --timeout: a plain number above 0, at most ten minutes.
std::string CheckSeconds(const std::string& text, const std::string& shown) {
    // strtod only sets errno when it fails, so errno is cleared first; otherwise a leftover value
    // would refuse a good number. An empty text leaves end at its terminating zero, hence the
    // separate empty test. Examples: "2s" stops at 's' and is refused, "inf" parses but fails
    // isfinite, "0" is refused, and "600" is accepted while "600.5" is not.
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kMaxDiscoverSeconds) {
        return "the timeout is a number of seconds above 0 and at most 600, not " + shown;
    }
    return "";
}

// The comparison is exact and case-sensitive: "On" and "1" are refused.
std::string CheckOnOff(const std::string& text, const std::string& shown) {
    return text == "on" || text == "off" ? "" : "on or off, not " + shown;
}

// A whole number from low to high, as a refusal words it.
std::string CheckCount(const std::string& text, const std::string& shown, int low, int high,
                       const char* what) {
    // Base 10, with errno cleared for the same reason as in CheckSeconds. strtol skips leading
    // blanks and takes a sign, so " 3" and "+3" pass, while "3x" stops at 'x' and is refused. A
    // number beyond long's range sets ERANGE. For example, "11" given for --retries is refused
    // with a message naming the range 0 to 10 and then the shown value.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        return std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not " + shown;
    }
    return "";
}
// --retries takes 0 to 10, --parallel takes 1 to 16, and --canary and --max-failures take 0 to
// 256.
std::string CheckRetries(const std::string& text, const std::string& shown) {
    return CheckCount(text, shown, 0, kMaxRetries, "a number of retries");
}
std::string CheckParallel(const std::string& text, const std::string& shown) {
    return CheckCount(text, shown, 1, kMaxParallel, "a number of runs side by side");
}
std::string CheckSwitchCount(const std::string& text, const std::string& shown) {
    return CheckCount(text, shown, 0, kMaxSwitches, "a number of switches");
}

// Only lowercase names are accepted. A clash with --json is settled after parsing, in
// ParseCommandLine.
std::string CheckOutput(const std::string& text, const std::string& shown) {
    return text == "table" || text == "json" || text == "csv" ? ""
                                                              : "table, json or csv, not " + shown;
}

// The --log.level callback dereferences LogLevelNamed's result without testing it, so it relies on
// this check refusing unknown names first.
std::string CheckLogLevel(const std::string& text, const std::string& shown) {
    return LogLevelNamed(text) ? "" : "debug, info, warn or error, not " + shown;
}

std::string CheckLogFormat(const std::string& text, const std::string& shown) {
    return LogFormatNamed(text) ? "" : "logfmt or json, not " + shown;
}

// A 15-character name passes and a 16-character one is refused. A colon is refused as well as a
// slash or a blank.
std::string CheckInterfaceName(const std::string& text, const std::string& shown) {
    // IFNAMSIZ less its terminating zero; no slash, no blank, as the kernel takes them.
    const bool fits =
        !text.empty() && text.size() < 16 && text.find_first_of("/ \t\n:") == std::string::npos;
    return fits ? "" : shown + " is not an interface name";
}

std::string CheckListen(const std::string& text, const std::string& shown) {
    return IsListenAddress(text) ? ""
                                 : shown + " is not ADDRESS:PORT (IPv4) or [ADDRESS]:PORT (IPv6) "
                                           "with a port from 1 to 65535";
}

// The settings "set" takes as texts; the switch's own checks judge them.
struct SettingOption {
    // One entry links a flag of "set" to a SettingsChange member. ParseCommandLine writes the text
    // through that member only when the flag was given, so a setting that was not named stays
    // empty.
    const char* flag;
    const char* help;
    const char* type;
    std::optional<std::string> SettingsChange::*field;
};
// An entry's index is also its slot in Grammar::settingTexts, so the two arrays must keep the same
// order.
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
// argv[0] is skipped, and only arguments that start with "-" and contain an "=" count. "-x=" adds
// an empty string. Check later matches a failing value against this set by its text alone, so the
// value is hidden even when the same text was also written elsewhere as a separate argument.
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

// CLI11 treats an empty returned string as acceptance and a non-empty one as the refusal's text.
// The lambda keeps a reference to hidden, which belongs to the Grammar, so a validator must not be
// run after its Grammar is gone.
CLI::Validator Check(ValueCheck check, const HiddenValues& hidden) {
    return CLI::Validator(
        [check, &hidden](std::string& text) {
            return check(text, hidden.contains(text) ? std::string(kHiddenValue)
                                                     : text::QuotedExcerpt(text));
        },
        "");
}

// The subcommand's own help ends with the same notes as the program's.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->footer(kFooter);
    return command;
}

// "discover, show, ... or watch"
std::string CommandNames(const CLI::App& app) {
    // An empty filter returns every subcommand in the order it was added. For example, three
    // commands a, b and c give "a, b or c", and a single command gives just its name.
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
    // Stray arguments are worded first. Only when none is found does the error's own type decide
    // the text.
    const StrayArgument stray = FindStrayArgument(app, argc, argv);
    switch (stray.kind) {
    case StrayArgument::Kind::None:
        break;
    case StrayArgument::Kind::NoCommand:
        return "a command is needed: " + CommandNames(app);
    case StrayArgument::Kind::UnknownCommand:
        return "unknown command " + text::QuotedExcerpt(stray.name);
    case StrayArgument::Kind::UnknownOption:
        return "unknown option " + text::Excerpt(stray.name);
    case StrayArgument::Kind::FlagWithValue:
        return stray.name + " takes no value";
    case StrayArgument::Kind::Extra:
        return "argument " + std::to_string(stray.position) + " was not expected";
    }
    // Only these three kinds of error have their text passed through. Any other kind gets the
    // fixed sentence below, so its message, which may repeat raw arguments, is never shown.
    if (dynamic_cast<const CLI::ValidationError*>(&error) ||
        dynamic_cast<const CLI::RequiredError*>(&error) ||
        dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        return error.what();
    }
    return "the arguments cannot be read";
}

} // namespace

// The split is made at the last colon, so an IPv6 address keeps its own colons: "[::1]:9100" gives
// the host "[::1]" and the port "9100".
bool IsListenAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    // The port must be one to five digits with no leading zero, so "0" and "080" fail. Five digits
    // at most keep stoi within range before the check against 65535.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || port[0] == '0' ||
        std::stoi(port) > 65535) {
        return false;
    }
    // Sixteen bytes hold either family's binary address. An unbracketed IPv6 host such as "::1"
    // goes to the IPv4 branch and fails there, and an empty host fails as well.
    unsigned char parsed[16];
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), parsed) == 1;
    }
    return ::inet_pton(AF_INET, host.c_str(), parsed) == 1;
}

namespace {

// The command line's grammar: the parser, and where it writes what it read.
struct Grammar {
    // The options write through references to this object's members, and the validators hold a
    // reference to hidden, so a Grammar must stay where it was built for as long as it is parsed.
    explicit Grammar(HiddenValues hiddenValues);

    HiddenValues hidden;
    Invocation invocation;
    // The raw positional texts. For upgrade the last one is the firmware image, which is removed
    // after parsing.
    std::vector<std::string> targetTexts;
    std::string dhcpText;
    std::string outputText;
    std::string fieldsText;
    bool json = false;
    // The texts of "set"'s settings, by their index in kSettingOptions. They are used only for
    // flags that were actually counted.
    std::string settingTexts[std::size(kSettingOptions)];
    CLI::App app{kDescription, "nelumo-cli"};
    // Each subcommand with its Command, in the order added. This maps the chosen subcommand back
    // to a Command and orders DescribeCommandLine's output.
    std::vector<std::pair<CLI::App*, Command>> commands;
    // Kept so ParseCommandLine can count the "set" flags that were given.
    CLI::App* set = nullptr;

private:
    CLI::App* Add(Command command, const char* name, const char* description);
    // --timeout, --retries and --interface: where requests go and how long answers are awaited.
    void AddNetworkOptions(CLI::App& command);
    // --output, --json, --fields and --no-header.
    void AddOutputOptions(CLI::App& command, const char* jsonHelp = "Same as --output json");
    // TARGET..., --targets-file and --all.
    void AddTargets(CLI::App& command, const char* allHelp);
};

constexpr const char* kTargetHelp = "The switches: each by its MAC or its IPv4 address";
constexpr const char* kAllHelp = "Every switch that answers the discovery";

CLI::App* Grammar::Add(Command command, const char* name, const char* description) {
    CLI::App* added = AddCommand(app, name, description);
    commands.emplace_back(added, command);
    return added;
}

// --timeout shows no default in help, while --retries shows its Invocation default. take_all keeps
// the values of every repetition of --interface rather than only the last one.
void Grammar::AddNetworkOptions(CLI::App& command) {
    command
        .add_option("--timeout", invocation.timeoutSeconds,
                    "Wait S seconds for answers (the discovery's default: 3)")
        ->type_name("S")
        ->check(Check(CheckSeconds, hidden));
    command
        .add_option("--retries", invocation.retries,
                    "Send a discovery or a poll that got no answer again, up to N times; a "
                    "request that changes a switch is never sent twice")
        ->type_name("N")
        ->check(Check(CheckRetries, hidden))
        ->capture_default_str();
    command
        .add_option("--interface", invocation.interfaces,
                    "Send requests only by this interface (repeatable); \"nelumo-cli "
                    "interfaces\" lists them")
        ->type_name("NAME")
        ->check(Check(CheckInterfaceName, hidden))
        ->take_all();
}

// The parser lets --json and --output appear together. ParseCommandLine refuses the pair unless
// --output is json. --fields is checked only after parsing.
void Grammar::AddOutputOptions(CLI::App& command, const char* jsonHelp) {
    command.add_option("--output", outputText, "Write a table, JSON or CSV")
        ->type_name("table|json|csv")
        ->check(Check(CheckOutput, hidden));
    command.add_flag("--json", json, jsonHelp);
    command
        .add_option("--fields", fieldsText,
                    "Write only these columns, by their JSON keys, in this order")
        ->type_name("KEY,...");
    command.add_flag("--no-header", invocation.noHeader,
                     "Leave out the table's or the CSV's line of column names");
}

// An empty type name keeps the help from printing a type after TARGET.
void Grammar::AddTargets(CLI::App& command, const char* allHelp) {
    command.add_option("TARGET", targetTexts, kTargetHelp)->type_name("");
    command
        .add_option("--targets-file", invocation.targets.file,
                    "Read the switches from FILE: one MAC or address per line, # comments")
        ->type_name("FILE");
    command.add_flag("--all", invocation.targets.all, allHelp);
}

// Exactly one subcommand is required, so parse throws when none or two are given. Only because of
// that is front() on the chosen command safe in ParseCommandLine.
Grammar::Grammar(HiddenValues hiddenValues) : hidden(std::move(hiddenValues)) {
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

    // The order in which commands are added here is the order that CommandNames lists them in and
    // that DescribeCommandLine reports them in.
    CLI::App* discover =
        Add(Command::Discover, "discover", "List the switches that answer a discovery");
    AddNetworkOptions(*discover);
    AddOutputOptions(*discover);

    CLI::App* show = Add(Command::Show, "show", "Show switches' settings");
    AddTargets(*show, kAllHelp);
    AddNetworkOptions(*show);
    AddOutputOptions(*show);

    set = Add(Command::Set, "set", "Change switches' settings");
    AddTargets(*set, "Every switch that answers; with --from, every switch of the backup");
    // Each setting is read as plain text; the switch judges its value.
    for (size_t i = 0; i < std::size(kSettingOptions); ++i) {
        const SettingOption& setting = kSettingOptions[i];
        set->add_option(setting.flag, settingTexts[i], setting.help)->type_name(setting.type);
    }
    set->add_option("--dhcp", dhcpText, "Whether it takes its address by DHCP")
        ->type_name("on|off")
        ->check(Check(CheckOnOff, hidden));
    set->add_option("--from", invocation.change.fromFile,
                    "Apply the switch's entry of a settings backup (the options above override "
                    "it)")
        ->type_name("FILE");
    AddNetworkOptions(*set);
    AddOutputOptions(*set);

    CLI::App* password = Add(Command::Password, "password", "Change switches' password");
    AddTargets(*password, kAllHelp);
    password
        ->add_option("--new-password-file", invocation.newPasswordFile,
                     "Read the new password from the first line of FILE")
        ->type_name("FILE");
    AddNetworkOptions(*password);
    AddOutputOptions(*password);

    CLI::App* dhcpRefresh = Add(Command::DhcpRefresh, "dhcp-refresh",
                                "Make switches ask their DHCP server for their address again");
    AddTargets(*dhcpRefresh, kAllHelp);
    AddNetworkOptions(*dhcpRefresh);
    AddOutputOptions(*dhcpRefresh);

    CLI::App* upgrade = Add(Command::Upgrade, "upgrade", "Upgrade switches' firmware from FILE");
    // TARGET... FILE: the last positional is the image, taken apart after parsing.
    upgrade
        ->add_option("TARGET", targetTexts,
                     "The switches, each by its MAC or IPv4 address, then FILE, the firmware image")
        ->type_name("");
    upgrade
        ->add_option("--targets-file", invocation.targets.file,
                     "Read the switches from FILE: one MAC or address per line, # comments")
        ->type_name("FILE");
    upgrade->add_flag("--all", invocation.targets.all, kAllHelp);
    upgrade
        ->add_option("--parallel", invocation.rollOut.parallel, "Upgrade N switches side by side")
        ->type_name("N")
        ->check(Check(CheckParallel, hidden))
        ->capture_default_str();
    // Whether K leaves switches for after the canaries is checked after parsing, and only against
    // TARGETs that were named.
    upgrade
        ->add_option("--canary", invocation.rollOut.canary,
                     "Upgrade the first K switches first; the rest only when all of them came "
                     "back")
        ->type_name("K")
        ->check(Check(CheckSwitchCount, hidden));
    upgrade
        ->add_option("--max-failures", invocation.rollOut.maxFailures,
                     "Start no more upgrades after M failed")
        ->type_name("M")
        ->check(Check(CheckSwitchCount, hidden));
    AddNetworkOptions(*upgrade);
    AddOutputOptions(*upgrade);

    CLI::App* backup =
        Add(Command::Backup, "backup", "List every discovered switch's settings, no passwords");
    AddNetworkOptions(*backup);
    AddOutputOptions(*backup,
                     "Write the settings backup, as JSON, that \"apply\" and \"set --from\" "
                     "read");

    CLI::App* apply = Add(Command::Apply, "apply",
                          "Put switches' settings back from a backup, sending only those that "
                          "differ");
    // FILE is declared before AddTargets' TARGET, so the first positional fills FILE and any later
    // ones become targets.
    apply->add_option("FILE", invocation.backupFile, "The settings backup")
        ->required()
        ->type_name("");
    AddTargets(*apply, "Every switch of the backup (the default)");
    apply->add_flag("--dry-run", invocation.dryRun, "Print what would be sent; send nothing");
    AddNetworkOptions(*apply);
    AddOutputOptions(*apply);

    CLI::App* diff =
        Add(Command::Diff, "diff", "Compare a settings backup with the switches as they are");
    diff->add_option("FILE", invocation.backupFile, "The settings backup")
        ->required()
        ->type_name("");
    AddTargets(*diff, "Every switch of the backup (the default)");
    AddNetworkOptions(*diff);
    AddOutputOptions(*diff);
    diff->footer(
        std::string(
            "Exit status: 0 when the switches are as the backup says, 1 when some differ, 3 when "
            "some did not answer, 2 or 4 as below.\n\n") +
        kFooter);

    CLI::App* interfaces =
        Add(Command::Interfaces, "interfaces", "List the interfaces requests leave by");
    AddOutputOptions(*interfaces);

    CLI::App* monitorList =
        Add(Command::MonitorList, "monitor-list",
            "Convert a Monitor List between the window's monitor.cfg and a list written by hand");
    // The two positionals reuse watch's fields: INPUT goes into monitorFile and OUTPUT into
    // targetList.
    monitorList
        ->add_option("INPUT", invocation.monitorFile,
                     "A monitor.cfg, written out as text (YAML when OUTPUT ends in .yml or "
                     ".yaml); or a text or YAML list, written as a monitor.cfg to OUTPUT")
        ->required()
        ->type_name("");
    monitorList
        ->add_option("OUTPUT", invocation.targetList,
                     "Where to write (text: standard output when not given)")
        ->type_name("");

    CLI::App* watch = Add(Command::Watch, "watch",
                          "Poll the Monitor List's switches, log their traps and serve /metrics");
    watch
        ->add_option("--monitor-file", invocation.monitorFile,
                     "The Monitor List, in the window's monitor.cfg format")
        ->type_name("FILE");
    watch
        ->add_option("--targets", invocation.targetList,
                     "The switches to watch, written by hand: an IPv4 address and an optional "
                     "name a line, # comments; YAML when FILE ends in .yml or .yaml")
        ->type_name("FILE");
    // The option answers to both names.
    watch
        ->add_option("--web.listen-address,--listen", invocation.listen,
                     "Serve /metrics on ADDRESS:PORT ([ADDRESS]:PORT for IPv6)")
        ->type_name("ADDRESS:PORT")
        ->check(Check(CheckListen, hidden))
        ->capture_default_str();
    // The callback runs only after the check has accepted the name, which is why the optional is
    // dereferenced unchecked.
    watch
        ->add_option_function<std::string>(
            "--log.level",
            [this](const std::string& text) { invocation.logLevel = *LogLevelNamed(text); },
            "Tell only lines at least this grave (default: info)")
        ->type_name("debug|info|warn|error")
        ->check(Check(CheckLogLevel, hidden));
    watch
        ->add_option_function<std::string>(
            "--log.format",
            [this](const std::string& text) { invocation.logFormat = *LogFormatNamed(text); },
            "How lines on standard error look (default: logfmt)")
        ->type_name("logfmt|json")
        ->check(Check(CheckLogFormat, hidden));
    watch
        ->add_option("--web.config.file", invocation.webConfigFile,
                     "TLS and basic authentication for /metrics, in the Prometheus exporter "
                     "toolkit's YAML format")
        ->type_name("FILE");
}

// The index in argv of the argument that gave this positional text, after the command word.
int PositionOf(const std::string& text, int argc, const char* const* argv, int from) {
    // Gives the first matching index at or after from, or 0 when no argument matches. A text that
    // was repeated is therefore reported at its first place.
    for (int i = from; i < argc; ++i) {
        if (argv[i] == text) {
            return i;
        }
    }
    return 0;
}

// Every comma yields a field, empty ones included: "a,,b" gives "a", "", "b", "a," gives "a", "",
// and "" gives a single empty field. The test start <= size is what produces the trailing empty
// field. After the last field, start becomes size + 1 and the loop ends.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

} // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    // The parser's error would repeat the password it did not expect.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // This matches the exact option or the option followed by "=". "--password-file" is left
        // alone because its next character is '-'. The index is within bounds because starts_with
        // guarantees the length, and an exact match never reaches the index.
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
    // The hidden values come from the raw argv before parsing, so validators can tell which values
    // to keep out of their refusals.
    Grammar grammar(ValuesAfterEquals(argc, argv));
    CLI::App& app = grammar.app;
    Invocation& invocation = grammar.invocation;
    std::string helpCommand = "nelumo-cli";
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, app.help(), ExitCode::Done};
    } catch (const CLI::CallForVersion& version) {
        return {std::nullopt, std::string(version.what()) + "\n", ExitCode::Done};
    } catch (const CLI::ParseError& error) {
        // get_subcommands lists only the subcommands that were parsed. An error after "show"
        // therefore suggests "nelumo-cli show --help", while an earlier error suggests the bare
        // program.
        for (const CLI::App* command : app.get_subcommands()) {
            helpCommand += " " + command->get_name();
        }
        return {std::nullopt, UsageText(ErrorText(error, app, argc, argv), helpCommand),
                ExitCode::Usage};
    }
    const CLI::App* chosen = app.get_subcommands().front();
    helpCommand += " " + chosen->get_name();
    const auto refuse = [&helpCommand](const std::string& what) {
        return ParseOutcome{std::nullopt, UsageText(what, helpCommand), ExitCode::Usage};
    };
    // Both of these are program-wide options, so the refusal points to the program's help rather
    // than the command's.
    if (!invocation.passwordFile.empty() && invocation.passwordStdin) {
        return {std::nullopt,
                UsageText("--password-file and --password-stdin exclude each other", "nelumo-cli"),
                ExitCode::Usage};
    }
    for (const auto& [command, code] : grammar.commands) {
        if (command == chosen) {
            invocation.command = code;
        }
    }

    // The image is the last positional. With --all or --targets-file, one positional is enough.
    // Otherwise at least two are needed: "upgrade 001122aabbcc fw.bin" yields the image fw.bin and
    // one target, and "upgrade fw.bin" is refused.
    if (invocation.command == Command::Upgrade) {
        const bool listed = invocation.targets.all || !invocation.targets.file.empty();
        if (grammar.targetTexts.size() < (listed ? 1u : 2u)) {
            return refuse("FILE is required");
        }
        invocation.imageFile = grammar.targetTexts.back();
        grammar.targetTexts.pop_back();
    }
    // A target is named by its position only: a mistyped argument may be a password.
    const int commandWord = PositionOf(chosen->get_name(), argc, argv, 1);
    for (const std::string& text : grammar.targetTexts) {
        const std::optional<Target> target = ParseTarget(text);
        if (!target) {
            return refuse("argument " +
                          std::to_string(PositionOf(text, argc, argv, commandWord + 1)) +
                          " is neither a MAC nor an IPv4 address");
        }
        // Equal Targets are kept once, in the order they first appeared.
        if (std::find(invocation.targets.named.begin(), invocation.targets.named.end(), *target) ==
            invocation.targets.named.end()) {
            invocation.targets.named.push_back(*target);
        }
    }
    // Only the commands that were given an --all option take targets. discover, backup,
    // interfaces, monitor-list and watch do not.
    const bool takesTargets = chosen->get_option_no_throw("--all") != nullptr;
    const bool backupCommand =
        invocation.command == Command::Apply || invocation.command == Command::Diff;
    // Each way of naming switches counts once. For example, a TARGET together with --all gives 2
    // and is refused.
    const size_t sources = (invocation.targets.named.empty() ? 0 : 1) +
                           (invocation.targets.file.empty() ? 0 : 1) +
                           (invocation.targets.all ? 1 : 0);
    if (sources > 1) {
        return refuse("name the switches one way: as TARGETs, by --targets-file or by --all");
    }
    // apply and diff default to every switch of the backup, so for them no target source is
    // needed.
    if (takesTargets && sources == 0 && !backupCommand) {
        return refuse("a TARGET is needed, or --targets-file FILE or --all");
    }

    if (grammar.json && !grammar.outputText.empty() && grammar.outputText != "json") {
        return refuse("--json and --output " + grammar.outputText + " exclude each other");
    }
    // When neither option is given, invocation.output keeps the value it was built with.
    if (grammar.json || grammar.outputText == "json") {
        invocation.output = OutputFormat::Json;
    } else if (grammar.outputText == "csv") {
        invocation.output = OutputFormat::Csv;
    }
    // count() tells "--fields ''" apart from the option being absent. The former splits into one
    // empty key and is refused, as "ip,,mac" is.
    if (const CLI::Option* fields = chosen->get_option_no_throw("--fields");
        fields && fields->count() > 0) {
        invocation.fields = SplitFields(grammar.fieldsText);
        if (std::find(invocation.fields.begin(), invocation.fields.end(), "") !=
            invocation.fields.end()) {
            return refuse("--fields: a list of column keys separated by commas, with none empty");
        }
    }
    // This runs only when TARGETs were named, since with --all or a file the count is not known
    // here. With 3 targets, --canary 3 is refused, --canary 2 passes, and 0 skips the check.
    if (invocation.command == Command::Upgrade) {
        const RollOut& rollOut = invocation.rollOut;
        if (!invocation.targets.named.empty() &&
            size_t(rollOut.canary) >= invocation.targets.named.size() && rollOut.canary > 0) {
            return refuse(
                "--canary: " + std::to_string(rollOut.canary) + " canaries leave none of the " +
                std::to_string(invocation.targets.named.size()) + " switches for after them");
        }
    }

    // The equality refuses both the case where neither file is given and the case where both are
    // given, so exactly one source is required.
    if (invocation.command == Command::Watch &&
        invocation.monitorFile.empty() == invocation.targetList.empty()) {
        return refuse("give the switches to watch by --monitor-file FILE or by --targets FILE");
    }
    if (invocation.command == Command::Set) {
        SettingsChange& change = invocation.change;
        for (size_t i = 0; i < std::size(kSettingOptions); ++i) {
            if (grammar.set->count(kSettingOptions[i].flag) > 0) {
                change.*kSettingOptions[i].field = grammar.settingTexts[i];
            }
        }
        // CheckOnOff has already allowed only "on" or "off", so anything other than "on" means
        // false.
        if (grammar.set->count("--dhcp") > 0) {
            change.dhcp = grammar.dhcpText == "on";
        }
        // The comparison covers fromFile as well, so --from on its own is enough to pass.
        if (change == SettingsChange{}) {
            return refuse("set: nothing to change: give --ip, --mask, --gateway, --trap-ip, "
                          "--system-name, --location, --dhcp or --from");
        }
        if (invocation.ManyTargets() && (change.ip || change.mask || change.gateway)) {
            return refuse("--ip, --mask and --gateway are one switch's: give them with one "
                          "TARGET");
        }
    }
    return {invocation, "", ExitCode::Done};
}

std::vector<CommandSummary> DescribeCommandLine() {
    // The hidden set is empty because nothing is parsed here; the grammar is built only to be
    // described.
    Grammar grammar({});
    const auto optionsOf = [](const CLI::App& app) {
        std::vector<OptionSummary> options;
        for (const CLI::Option* option : app.get_options()) {
            OptionSummary summary;
            summary.positional = option->get_positional();
            std::vector<std::string> names;
            for (const std::string& name : option->get_lnames()) {
                names.push_back("--" + name);
            }
            for (const std::string& name : option->get_snames()) {
                names.push_back("-" + name);
            }
            summary.names =
                summary.positional ? std::vector<std::string>{option->get_name()} : names;
            // Flags expect no items, so they are marked as taking no value.
            summary.takesValue = option->get_items_expected_max() > 0;
            summary.valueName = option->get_type_name();
            summary.help = option->get_description();
            options.push_back(std::move(summary));
        }
        return options;
    };
    std::vector<CommandSummary> summaries;
    // The first entry, with an empty name, stands for the program's own options.
    summaries.push_back({"", grammar.app.get_description(), optionsOf(grammar.app)});
    for (const auto& [command, code] : grammar.commands) {
        summaries.push_back({command->get_name(), command->get_description(), optionsOf(*command)});
        // The image after upgrade's TARGETs is taken apart from them after parsing.
        if (code == Command::Upgrade) {
            // The image is not an option of its own, so a positional FILE entry that takes a value
            // is appended to upgrade's list by hand.
            summaries.back().options.push_back({{"FILE"}, true, true, "", "The firmware image"});
        }
    }
    return summaries;
}

} // namespace nelumo::cli
