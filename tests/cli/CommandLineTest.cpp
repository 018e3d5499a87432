/*
 * Tests the command-line parser on its own, with no command run: each accepted line must parse to
 * one exact Invocation with exit Done and no text, and each refused line must give no invocation,
 * exit Usage and a two-line message naming the fault and the help command to run. Every case goes
 * through Parse, which builds argc and argv as main() receives them, and refused lines are all
 * checked by ExpectUsageError, so the message format lives in one place. Further tests cover
 * values that may be passwords never being echoed, the listen-address check, the help texts and
 * the version line.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo::cli {
namespace {

// The vector is taken by value, so inserting the program name as argv[0] leaves the caller's list
// alone; argument numbers in error messages therefore start from 1 at the first word after
// "nelumo-cli".
ParseOutcome Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "nelumo-cli");
    // These pointers point into the strings held by arguments, which lives until Parse returns, so
    // they stay valid for the whole ParseCommandLine call.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    // The count is passed explicitly, so the parser reads exactly argv.size() entries, one for the
    // program name plus one per argument.
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A refused command line: no invocation, exit 2, the first line and where help is.
void ExpectUsageError(const ParseOutcome& outcome, const std::string& firstLine,
                      const std::string& helpCommand) {
    // Streaming firstLine into each expectation tells which table case failed, since the callers
    // loop over many cases.
    EXPECT_FALSE(outcome.invocation.has_value()) << firstLine;
    EXPECT_EQ(outcome.exitCode, ExitCode::Usage) << firstLine;
    // The whole text is compared, not just its start; for {"show"} it must be "nelumo-cli: a
    // TARGET is needed, or --targets-file FILE or --all\nRun \"nelumo-cli show --help\" for more
    // information.\n".
    EXPECT_EQ(outcome.text, "nelumo-cli: " + firstLine + "\nRun \"" + helpCommand +
                                " --help\" for more information.\n");
}

// Expected MACs are written as 12 lowercase hex digits with no separators: "00:11:22:AA:bb:cc" and
// "00-11-22-aa-bb-cc" must both compare equal to Mac("001122aabbcc").
Target Mac(const char* digits) {
    return {Target::Kind::Mac, digits};
}
// An address target keeps its dotted text exactly as typed.
Target Address(const char* text) {
    return {Target::Kind::Address, text};
}

// One accepted command line paired with the whole Invocation it must produce; comparing the whole
// Invocation means a stray field set by the parser also fails.
struct Accepted {
    std::vector<std::string> arguments;
    Invocation expected;
};

std::vector<Accepted> AcceptedLines() {
    std::vector<Accepted> lines;
    // Each case starts from a default Invocation and fill changes only the fields that its line
    // sets, so every field a case leaves out must keep its default after parsing.
    const auto add = [&](std::vector<std::string> arguments, auto fill) {
        Invocation invocation;
        fill(invocation);
        lines.push_back({std::move(arguments), invocation});
    };
    // Nothing is filled here, so a default-constructed Invocation must equal what "discover" alone
    // parses to, with the Discover command and table output.
    add({"discover"}, [](Invocation&) {});
    add({"discover", "--timeout", "1.5", "--json"}, [](Invocation& i) {
        i.timeoutSeconds = 1.5;
        i.output = OutputFormat::Json;
    });
    add({"show", "00:11:22:AA:bb:cc", "--json"}, [](Invocation& i) {
        i.command = Command::Show;
        i.targets.named = {Mac("001122aabbcc")};
        i.output = OutputFormat::Json;
    });
    add({"show", "00-11-22-aa-bb-cc"}, [](Invocation& i) {
        i.command = Command::Show;
        i.targets.named = {Mac("001122aabbcc")};
    });
    add({"show", "198.51.100.7"}, [](Invocation& i) {
        i.command = Command::Show;
        i.targets.named = {Address("198.51.100.7")};
    });
    // Every setting, and the global options after the command as well as before it.
    add({"--password-file", "pw", "set", "001122AABBCC", "--ip", "198.51.100.20", "--mask",
         "255.255.255.0", "--gateway", "198.51.100.1", "--trap-ip", "198.51.100.2", "--system-name",
         "hall B", "--location", "", "--dhcp", "off"},
        [](Invocation& i) {
            i.command = Command::Set;
            i.targets.named = {Mac("001122aabbcc")};
            i.passwordFile = "pw";
            i.change.ip = "198.51.100.20";
            i.change.mask = "255.255.255.0";
            i.change.gateway = "198.51.100.1";
            i.change.trapIp = "198.51.100.2";
            i.change.systemName = "hall B";
            i.change.location = ""; // an empty location clears it
            // "--dhcp off" becomes false and "on" becomes true in the case below; any other word
            // is refused, as the usage-error table shows with "yes".
            i.change.dhcp = false;
        });
    add({"set", "198.51.100.7", "--from", "backup.json", "--dhcp", "on", "--password-stdin"},
        [](Invocation& i) {
            i.command = Command::Set;
            i.targets.named = {Address("198.51.100.7")};
            i.change.fromFile = "backup.json";
            i.change.dhcp = true;
            // --password-stdin is a plain switch that takes no value; the next word is not
            // consumed by it.
            i.passwordStdin = true;
        });
    add({"password", "198.51.100.7", "--password-file", "old", "--new-password-file", "new"},
        [](Invocation& i) {
            i.command = Command::Password;
            i.targets.named = {Address("198.51.100.7")};
            i.passwordFile = "old";
            // The current password comes from --password-file and the new one from its own option,
            // so the two never share a field.
            i.newPasswordFile = "new";
        });
    add({"dhcp-refresh", "001122aabbcc"}, [](Invocation& i) {
        i.command = Command::DhcpRefresh;
        i.targets.named = {Mac("001122aabbcc")};
    });
    add({"upgrade", "198.51.100.7", "image.bin"}, [](Invocation& i) {
        i.command = Command::Upgrade;
        i.targets.named = {Address("198.51.100.7")};
        // For upgrade, the last positional argument is the image file, not another target.
        i.imageFile = "image.bin";
    });
    add({"backup", "--json", "--timeout", "10"}, [](Invocation& i) {
        i.command = Command::Backup;
        i.output = OutputFormat::Json;
        i.timeoutSeconds = 10;
    });
    // Several switches, each once, in their order; the network and output options anywhere.
    add({"dhcp-refresh", "001122aabbcc", "198.51.100.7", "00:11:22:aa:bb:cc", "--timeout", "2",
         "--retries", "1", "--interface", "eth1", "--interface", "eth2", "--output", "csv",
         "--no-header"},
        [](Invocation& i) {
            i.command = Command::DhcpRefresh;
            i.targets.named = {Mac("001122aabbcc"), Address("198.51.100.7")};
            i.timeoutSeconds = 2;
            i.retries = 1;
            // A repeated --interface adds to a list in the order given, rather than replacing the
            // earlier value.
            i.interfaces = {"eth1", "eth2"};
            i.output = OutputFormat::Csv;
            i.noHeader = true;
        });
    add({"upgrade", "198.51.100.7", "198.51.100.8", "image.bin", "--parallel", "4", "--canary", "1",
         "--max-failures", "2"},
        [](Invocation& i) {
            i.command = Command::Upgrade;
            i.targets.named = {Address("198.51.100.7"), Address("198.51.100.8")};
            i.imageFile = "image.bin";
            // The values 4, 1 and 2 come from --parallel, --canary and --max-failures.
            i.rollOut = {4, 1, 2};
        });
    add({"upgrade", "--all", "image.bin"}, [](Invocation& i) {
        i.command = Command::Upgrade;
        // With --all no target is named, so the one positional argument is the image file.
        i.targets.all = true;
        i.imageFile = "image.bin";
    });
    add({"show", "--targets-file", "hall-b.txt", "--fields", "mac,ip"}, [](Invocation& i) {
        i.command = Command::Show;
        // --targets-file is stored as a path only, with nothing read at parse time; --fields
        // "mac,ip" is split at each comma into keys.
        i.targets.file = "hall-b.txt";
        i.fields = {"mac", "ip"};
    });
    add({"apply", "backup.json", "--dry-run"}, [](Invocation& i) {
        i.command = Command::Apply;
        // For apply, the first positional argument is the backup file and no target is named, so
        // targets stay empty.
        i.backupFile = "backup.json";
        i.dryRun = true;
    });
    add({"diff", "backup.json", "001122aabbcc", "--json"}, [](Invocation& i) {
        i.command = Command::Diff;
        i.backupFile = "backup.json";
        // For diff, the backup file comes first and every positional argument after it is a
        // target.
        i.targets.named = {Mac("001122aabbcc")};
        i.output = OutputFormat::Json;
    });
    add({"interfaces"}, [](Invocation& i) { i.command = Command::Interfaces; });
    add({"watch", "--monitor-file", "/var/lib/nelumo-watch/monitor.cfg"}, [](Invocation& i) {
        i.command = Command::Watch;
        i.monitorFile = "/var/lib/nelumo-watch/monitor.cfg";
    });
    add({"watch", "--monitor-file", "m.cfg", "--listen", "[::1]:9100"}, [](Invocation& i) {
        i.command = Command::Watch;
        i.monitorFile = "m.cfg";
        // A bracketed IPv6 listen address is kept as text once it passes the listen-address check.
        i.listen = "[::1]:9100";
    });
    add({"watch", "--targets", "t.txt", "--log.level", "warn", "--log.format", "json"},
        [](Invocation& i) {
            i.command = Command::Watch;
            i.targetList = "t.txt";
            // The option names with dots map their words onto enums: "warn" becomes LogLevel::Warn
            // and "json" becomes LogFormat::Json.
            i.logLevel = LogLevel::Warn;
            i.logFormat = LogFormat::Json;
        });
    add({"watch", "--targets", "s.txt", "--web.config.file", "web.yml"}, [](Invocation& i) {
        i.command = Command::Watch;
        i.targetList = "s.txt";
        i.webConfigFile = "web.yml";
    });
    return lines;
}

TEST(CommandLine, EachCommandWithItsOptions) {
    for (const Accepted& line : AcceptedLines()) {
        // joined only labels failure messages; the parser itself is given line.arguments.
        std::string joined;
        for (const std::string& argument : line.arguments) {
            joined += argument + " ";
        }
        const ParseOutcome outcome = Parse(line.arguments);
        // ASSERT rather than EXPECT, because the next line dereferences the optional and must not
        // run when parsing failed; outcome.text then holds the parser's reason.
        ASSERT_TRUE(outcome.invocation.has_value()) << joined << "\n" << outcome.text;
        EXPECT_EQ(*outcome.invocation, line.expected) << joined;
        EXPECT_EQ(outcome.exitCode, ExitCode::Done) << joined;
        // A successful parse writes nothing; text is only for errors, help and the version.
        EXPECT_EQ(outcome.text, "") << joined;
    }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongAndExitWithTwo) {
    // helpCommand shows how far parsing got: once a subcommand is known the hint names it
    // ("nelumo-cli show"), but with no command, an unknown command, or a password option fault the
    // hint is plain "nelumo-cli", even when "set" or "password" came first.
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
        std::string helpCommand;
    } cases[] = {
        {{},
         "a command is needed: discover, show, set, password, dhcp-refresh, upgrade, backup, "
         "apply, diff, interfaces, monitor-list or watch",
         "nelumo-cli"},
        {{"--password-file", "pw"},
         "a command is needed: discover, show, set, password, dhcp-refresh, upgrade, backup, "
         "apply, diff, interfaces, monitor-list or watch",
         "nelumo-cli"},
        {{"--password-file", "pw", "shwo", "x"}, "unknown command \"shwo\"", "nelumo-cli"},
        {{"show"}, "a TARGET is needed, or --targets-file FILE or --all", "nelumo-cli show"},
        // A target is named by its place: a mistyped argument may be a password.
        {{"show", "switch-7"},
         "argument 2 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        {{"show", "1.2.3.4", "00:11:22:aa:bb"},
         "argument 3 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        {{"show", "00:11-22:aa:bb:cc"},
         "argument 2 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        {{"show", "198.51.100.256"},
         "argument 2 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        {{"show", "198.51.100"},
         "argument 2 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        {{"show", "1.2.3.4", "--all"},
         "name the switches one way: as TARGETs, by --targets-file or by --all",
         "nelumo-cli show"},
        {{"upgrade", "1.2.3.4", "1.2.3.5", "image.hex", "--parallel", "0"},
         "--parallel: a number of runs side by side from 1 to 16, not \"0\"",
         "nelumo-cli upgrade"},
        {{"upgrade", "1.2.3.4", "1.2.3.5", "image.hex", "--canary", "2"},
         "--canary: 2 canaries leave none of the 2 switches for after them",
         "nelumo-cli upgrade"},
        {{"set", "1.2.3.4", "1.2.3.5", "--ip", "1.2.3.6"},
         "--ip, --mask and --gateway are one switch's: give them with one TARGET",
         "nelumo-cli set"},
        {{"discover", "--json", "--output", "csv"},
         "--json and --output csv exclude each other",
         "nelumo-cli discover"},
        {{"discover", "--output", "yaml"},
         "--output: table, json or csv, not \"yaml\"",
         "nelumo-cli discover"},
        {{"discover", "--fields", "mac,,ip"},
         "--fields: a list of column keys separated by commas, with none empty",
         "nelumo-cli discover"},
        {{"discover", "--retries", "11"},
         "--retries: a number of retries from 0 to 10, not \"11\"",
         "nelumo-cli discover"},
        {{"diff"}, "FILE is required", "nelumo-cli diff"},
        {{"discover", "--timeout", "0"},
         "--timeout: the timeout is a number of seconds above 0 "
         "and at most 600, not \"0\"",
         "nelumo-cli discover"},
        {{"discover", "--timeout", "nan"},
         "--timeout: the timeout is a number of seconds above "
         "0 and at most 600, not \"nan\"",
         "nelumo-cli discover"},
        {{"discover", "--timeout", "601"},
         "--timeout: the timeout is a number of seconds above "
         "0 and at most 600, not \"601\"",
         "nelumo-cli discover"},
        {{"discover", "--timeout", "2s"},
         "--timeout: the timeout is a number of seconds above "
         "0 and at most 600, not \"2s\"",
         "nelumo-cli discover"},
        {{"set", "1.2.3.4"},
         "set: nothing to change: give --ip, --mask, --gateway, --trap-ip, "
         "--system-name, --location, --dhcp or --from",
         "nelumo-cli set"},
        {{"set", "1.2.3.4", "--dhcp", "yes"}, "--dhcp: on or off, not \"yes\"", "nelumo-cli set"},
        // A password typed on the command line is not repeated in the error.
        {{"set", "1.2.3.4", "--ip", "1.2.3.5", "--password", "hunter2"},
         "passwords are not given on the command line: use --password-file FILE, "
         "--password-stdin or the terminal",
         "nelumo-cli"},
        {{"password", "1.2.3.4", "--new-password=hunter2"},
         "passwords are not given on the command line: use --password-file FILE, "
         "--password-stdin or the terminal",
         "nelumo-cli"},
        {{"upgrade", "1.2.3.4"}, "FILE is required", "nelumo-cli upgrade"},
        {{"watch"},
         "give the switches to watch by --monitor-file FILE or by --targets FILE",
         "nelumo-cli watch"},
        {{"watch", "--monitor-file", "m.cfg", "--targets", "list.txt"},
         "give the switches to watch by --monitor-file FILE or by --targets FILE",
         "nelumo-cli watch"},
        {{"watch", "--monitor-file", "m", "--listen", "9843"},
         "--web.listen-address: \"9843\" is not ADDRESS:PORT (IPv4) or [ADDRESS]:PORT (IPv6) with "
         "a port "
         "from 1 to 65535",
         "nelumo-cli watch"},
        {{"watch", "--targets", "t", "--log.level", "warning"},
         "--log.level: debug, info, warn or error, not \"warning\"",
         "nelumo-cli watch"},
        {{"watch", "--targets", "t", "--log.format", "text"},
         "--log.format: logfmt or json, not \"text\"",
         "nelumo-cli watch"},
        {{"discover", "--password-file", "pw", "--password-stdin"},
         "--password-file and --password-stdin exclude each other",
         "nelumo-cli"},
    };
    // Each case is parsed afresh; no state carries over between calls.
    for (const auto& c : cases) {
        ExpectUsageError(Parse(c.arguments), c.firstLine, c.helpCommand);
    }
}

// A value that may be a password is never repeated in an error: not the one after an unknown
// option or after an "=", nor an argument that was not expected. The error names the option
// or the argument's position instead.
TEST(CommandLine, ErrorsNeverRepeatAValueThatMayBeAPassword) {
    // The "Qx7" prefix is searched for in every output below, so even a partial echo of the secret
    // fails the test.
    const std::string secret = "Qx7-secret";
    // Each error names the option or the argument's position; for "-p" followed directly by the
    // secret, only "-p" may appear.
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
        std::string helpCommand;
    } cases[] = {
        {{"-p", secret, "show", "1.2.3.4"}, "unknown option -p", "nelumo-cli show"},
        {{"show", "1.2.3.4", "-p", secret}, "unknown option -p", "nelumo-cli show"},
        // The value would be taken as the target: the unknown option is told first.
        {{"show", "-p", secret}, "unknown option -p", "nelumo-cli show"},
        {{"-p" + secret, "discover"}, "unknown option -p", "nelumo-cli discover"},
        {{"--passwd", secret, "discover"}, "unknown option --passwd", "nelumo-cli discover"},
        {{"set", "1.2.3.4", "--passwd", secret}, "unknown option --passwd", "nelumo-cli set"},
        {{"--pass=" + secret, "discover"}, "unknown option --pass", "nelumo-cli discover"},
        {{"set", "1.2.3.4", "--location", "x", "--pass=" + secret},
         "unknown option --pass",
         "nelumo-cli set"},
        {{"--pass=" + secret}, "unknown option --pass", "nelumo-cli"},
        {{"--password-stdin=" + secret, "discover"},
         "--password-stdin takes no value",
         "nelumo-cli discover"},
        {{"show", "1.2.3.4", "--json=" + secret}, "--json takes no value", "nelumo-cli show"},
        {{"set", "1.2.3.4", "--ip", "1.2.3.5", secret},
         "argument 5 is neither a MAC nor an IPv4 address",
         "nelumo-cli set"},
        {{"upgrade", "1.2.3.4", "image.hex", "--", secret},
         "argument 5 was not expected",
         "nelumo-cli upgrade"},
        {{"show", "1.2.3.4", secret},
         "argument 3 is neither a MAC nor an IPv4 address",
         "nelumo-cli show"},
        // Known options with a value after "=": the check's text, without the value.
        {{"discover", "--timeout=" + secret},
         "--timeout: the timeout is a number of seconds above 0 and at most 600, not the value "
         "given after \"=\"",
         "nelumo-cli discover"},
        {{"set", "1.2.3.4", "--dhcp=" + secret},
         "--dhcp: on or off, not the value given after \"=\"",
         "nelumo-cli set"},
        {{"watch", "--monitor-file", "m", "--listen=" + secret},
         "--web.listen-address: the value given after \"=\" is not ADDRESS:PORT (IPv4) or "
         "[ADDRESS]:PORT "
         "(IPv6) with a port from 1 to 65535",
         "nelumo-cli watch"},
    };
    for (const auto& c : cases) {
        const ParseOutcome outcome = Parse(c.arguments);
        ExpectUsageError(outcome, c.firstLine, c.helpCommand);
        // This runs alongside the full-text check, so it also catches the secret turning up in a
        // help hint.
        EXPECT_EQ(outcome.text.find("Qx7"), std::string::npos) << outcome.text;
    }
}

// An accepted address is IPv4:PORT or [IPv6]:PORT, with a port from 1 to 65535.
TEST(CommandLine, ListenAddresses) {
    for (const char* good :
         {"127.0.0.1:9843", "0.0.0.0:1", "192.0.2.10:65535", "[::1]:9843", "[::]:80"}) {
        EXPECT_TRUE(IsListenAddress(good)) << good;
    }
    // The refused forms include a missing or empty port, ports 0 and 65536, a leading zero or a
    // plus sign, a host name, unbracketed or zone-scoped IPv6, a bracketed IPv4, and a port too
    // large for any integer type to hold.
    for (const char* bad :
         {"", "9843", ":9843", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536",
          "127.0.0.1:09843", "127.0.0.1:+80", "localhost:9843", "::1:9843", "[::1]",
          "[127.0.0.1]:80", "127.0.0.1:99999999999", "[fe80::1%eth0]:9843"}) {
        EXPECT_FALSE(IsListenAddress(bad)) << bad;
    }
}

TEST(CommandLine, HelpListsTheExitStatusesAndExitsWithZero) {
    // Every help text, whether for the program or for one command, must end with exactly this
    // block.
    const std::string exitStatus =
        "Exit status:\n"
        "  0  done\n"
        "  1  refused by the switch (its message on standard error)\n"
        "  2  usage: the command line is wrong, or a value fails the dialogs' checks\n"
        "  3  no answer from the switch\n"
        "  4  local error (a file, a socket)\n"
        "  5  some of the switches done, others not: each one's line says how it ended\n"
        "  130  stopped by SIGINT (Ctrl-C); standard error tells what was done\n"
        "  143  stopped by SIGTERM; standard error tells what was done\n";
    // A help flag wins wherever it appears, even after a target: the parse gives no invocation and
    // exits with Done, not Usage.
    const std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"-h"}, {"set", "--help"}, {"watch", "-h"}, {"upgrade", "1.2.3.4", "--help"}};
    for (const auto& arguments : helps) {
        const ParseOutcome outcome = Parse(arguments);
        EXPECT_FALSE(outcome.invocation.has_value());
        EXPECT_EQ(outcome.exitCode, ExitCode::Done);
        EXPECT_TRUE(outcome.text.ends_with(exitStatus)) << outcome.text;
    }
    // The program's help names every command; a command's help its own options.
    const std::string help = Parse({"--help"}).text;
    // Both finds return the same position only if the first "Usage:" in the text starts the full
    // top-level usage line.
    EXPECT_EQ(help.find("Usage: nelumo-cli [OPTIONS] SUBCOMMAND\n"), help.find("Usage:"));
    for (const char* command : {"discover", "show", "set", "password", "dhcp-refresh", "upgrade",
                                "backup", "apply", "diff", "interfaces", "watch"}) {
        // Each command must open a line indented by two spaces and be followed by a space, so that
        // a command name appearing only inside another's description does not count.
        EXPECT_NE(help.find("\n  " + std::string(command) + " "), std::string::npos) << command;
    }
    const std::string watch = Parse({"watch", "--help"}).text;
    EXPECT_NE(watch.find("Usage: nelumo-cli watch [OPTIONS]\n"), std::string::npos) << watch;
    // The watch help gives the default listen address after "=" in its option line.
    EXPECT_NE(watch.find("--listen ADDRESS:PORT=127.0.0.1:9843"), std::string::npos) << watch;

    const ParseOutcome version = Parse({"--version"});
    // NELUMO_TEST_VERSION is pasted between two string literals, so the build must define it as a
    // string literal.
    EXPECT_EQ(version.text, "nelumo-cli " NELUMO_TEST_VERSION "\n");
    EXPECT_EQ(version.exitCode, ExitCode::Done);
}

} // namespace
} // namespace nelumo::cli
