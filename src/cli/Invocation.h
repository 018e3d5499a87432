#pragma once

#include "cli/LogWriter.h"
#include "cli/Target.h"

#include <optional>
#include <string>
#include <vector>

namespace nelumo::cli {

enum class Command {
    Discover,
    Show,
    Set,
    Password,
    DhcpRefresh,
    Upgrade,
    Backup,
    Apply,
    Diff,
    Interfaces,
    MonitorList,
    Watch,
};

// How lists and per-switch results are written on standard output.
enum class OutputFormat { Table, Json, Csv };

inline constexpr double kDefaultDiscoverSeconds = 3;
inline constexpr const char* kDefaultListen = "127.0.0.1:9843";

// The settings "set" changes: those given on the command line, over those of the switch's
// entry in a settings backup (fromFile) when one is named.
struct SettingsChange {
    std::optional<std::string> ip;
    std::optional<std::string> mask;
    std::optional<std::string> gateway;
    std::optional<std::string> trapIp;
    std::optional<std::string> systemName;
    std::optional<std::string> location;
    std::optional<bool> dhcp;
    std::string fromFile; // empty: no backup
    bool operator==(const SettingsChange&) const = default;
};

// The switches a command is for: those named on the command line, those of a targets file
// (read when the command starts), or every switch found (--all).
struct TargetSelection {
    std::vector<Target> named;
    std::string file;
    bool all = false;
    bool operator==(const TargetSelection&) const = default;
};

// How a firmware roll-out over several switches goes.
struct RollOut {
    int parallel = 1;    // runs side by side
    int canary = 0;      // switches done first, alone; the rest only when all of them came back
    int maxFailures = 0; // no new run starts after this many failed; 0: no limit
    bool operator==(const RollOut&) const = default;
};

// What a command line asks for. Fields that do not belong to the command keep their
// defaults.
struct Invocation {
    Command command = Command::Discover;
    TargetSelection targets; // show, set, password, dhcp-refresh, upgrade, apply, diff
    OutputFormat output = OutputFormat::Table;
    std::vector<std::string> fields; // the columns to write, by key; empty: all
    bool noHeader = false;
    // Each wait for answers; none: the command's own (the discovery's 3 seconds).
    std::optional<double> timeoutSeconds;
    int retries = 0;                         // a discovery or poll without an answer, sent again
    std::vector<std::string> interfaces;     // requests leave only by these; empty: every one
    SettingsChange change;                   // set
    std::string newPasswordFile;             // password
    std::string imageFile;                   // upgrade
    RollOut rollOut;                         // upgrade
    std::string backupFile;                  // apply, diff
    bool dryRun = false;                     // apply
    std::string monitorFile;                 // watch: the window's monitor.cfg; monitor-list: input
    std::string targetList;                  // watch: a list written by hand; monitor-list: output
    std::string listen = kDefaultListen;     // watch
    std::string webConfigFile;               // watch: TLS and users; empty: plain HTTP for anyone
    LogLevel logLevel = LogLevel::Info;      // watch: the least grave line told
    LogFormat logFormat = LogFormat::Logfmt; // watch
    std::string passwordFile;                // the password's first line, CR/LF stripped
    bool passwordStdin = false;              // the password from standard input
    bool operator==(const Invocation&) const = default;

    double Timeout() const { return timeoutSeconds.value_or(kDefaultDiscoverSeconds); }
    // Whether the run may name several switches, each with a line of its own.
    bool ManyTargets() const {
        return targets.all || !targets.file.empty() || targets.named.size() > 1;
    }
};

} // namespace nelumo::cli
