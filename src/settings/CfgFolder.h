#pragma once

#include <string>

namespace nelumo {

// Where the cfg folder of define.ecf, monitor.cfg and syslog.log lives.
enum class CfgLayout {
    // Beside the executable: the build tree and a portable unpacked folder.
    BesideProgram,
    // The operator's own $XDG_CONFIG_HOME/nelumo/cfg: an installed program cannot write
    // beside its executable, and two operators must never share these files.
    PerUser,
};

// What the folder is decided from; tests inject their own.
struct CfgEnvironment {
    std::string executablePath; // the running program, absolute
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string home;           // the operator's home folder
};

// The layout this build was made for: PerUser when configured with NELUMO_INSTALLED_LAYOUT.
CfgLayout BuiltCfgLayout();

// The environment of this process.
CfgEnvironment OwnCfgEnvironment();

// The cfg folder for a layout and an environment, without a trailing separator. Callers
// append a file name with its own separator.
std::string CfgFolderFor(CfgLayout layout, const CfgEnvironment& environment);

// The cfg folder of this program: CfgFolderFor(BuiltCfgLayout(), OwnCfgEnvironment()).
std::string GetCfgFolder();

// The cfg folder of a program whose executable has the given path.
std::string CfgFolderOf(const std::string& executablePath);

// The define.ecf installed with a program whose executable has the given path: the
// installed tree keeps it in share/nelumo beside bin.
std::string InstalledSettingsOf(const std::string& executablePath);

// Makes a per-user cfg folder ready at first start: the folder and any missing parent are
// created for the operator alone (mode 0700), and the installed define.ecf is copied in
// unless the folder already holds one, which is never overwritten. Does nothing for the
// folder beside the program, which comes with the program. False when the folder could
// not be made.
bool PrepareCfgFolder(CfgLayout layout, const std::string& folder,
                      const std::string& installedSettings);

// Decides this program's cfg folder and prepares it; returns the folder.
std::string OpenCfgFolder();

} // namespace nelumo
