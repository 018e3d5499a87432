#pragma once

#include <string>

namespace nelumo {

// The folder that holds define.ecf, monitor.cfg and syslog.log: the running program's
// own folder followed by "/cfg", without a trailing separator. Callers append a file
// name with its own separator.
std::string GetCfgFolder();

// The cfg folder of a program whose executable has the given path.
std::string CfgFolderOf(const std::string& executablePath);

} // namespace nelumo
