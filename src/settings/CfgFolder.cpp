#include "settings/CfgFolder.h"

#include <climits>
#include <unistd.h>

namespace nelumo {

std::string CfgFolderOf(const std::string& executablePath) {
    size_t slash = executablePath.rfind('/');
    std::string folder = slash == std::string::npos ? "." : executablePath.substr(0, slash);
    return folder + "/cfg";
}

std::string GetCfgFolder() {
    // The kernel names the executable itself, whatever the command line said.
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./cfg";
    path[n] = '\0';
    return CfgFolderOf(path);
}

} // namespace nelumo
