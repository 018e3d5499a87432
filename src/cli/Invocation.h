#pragma once

#include "cli/Target.h"

#include <optional>
#include <string>

namespace nelumo::cli {

enum class Command { Discover, Show, Set, Password, DhcpRefresh, Upgrade, Backup, Watch };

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

// What a command line asks for. Fields that do not belong to the command keep their
// defaults.
struct Invocation {
    Command command = Command::Discover;
    Target target;                                   // show, set, password, dhcp-refresh, upgrade
    bool json = false;                               // discover, show, backup
    double timeoutSeconds = kDefaultDiscoverSeconds; // discover, backup
    SettingsChange change;                           // set
    std::string newPasswordFile;                     // password
    std::string imageFile;                           // upgrade
    std::string monitorFile;                         // watch
    std::string listen = kDefaultListen;             // watch
    std::string passwordFile;                        // the password's first line, CR/LF stripped
    bool passwordStdin = false;                      // the password from standard input
    bool operator==(const Invocation&) const = default;
};

} // namespace nelumo::cli
