#include "settings/CfgFolder.h"

#include "files/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo {

namespace {

constexpr const char* kSettingsFileName = "define.ecf";
// define.ecf is a few hundred bytes; anything that fills this is no settings file.
constexpr size_t kMaxSettingsCopy = 4096;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// mkdir -p with the given mode for every folder it creates; existing folders are kept as
// they are.
bool MakeFolders(const std::string& folder, mode_t mode) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies the installed settings unless the target exists: O_EXCL refuses to overwrite one
// that appeared meanwhile.
void CopyIfMissing(const std::string& from, const std::string& to) {
    char buffer[kMaxSettingsCopy];
    const files::ReadResult read = files::ReadAtMost(from, buffer, sizeof buffer);
    if (!read.opened || read.failed || read.count == sizeof buffer)
        return;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = files::WriteAll(fd, buffer, read.count);
    ::close(fd);
    if (!written)
        ::unlink(to.c_str()); // a half copy would read as a damaged file at every start
}

} // namespace

CfgLayout BuiltCfgLayout() {
#ifdef NELUMO_INSTALLED_LAYOUT
    return CfgLayout::PerUser;
#else
    return CfgLayout::BesideProgram;
#endif
}

CfgEnvironment OwnCfgEnvironment() {
    CfgEnvironment environment;
    // The kernel names the executable itself, whatever the command line said.
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        environment.executablePath = path;
    }
    environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    environment.home = Variable("HOME");
    if (environment.home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
            environment.home = user->pw_dir;
    }
    return environment;
}

std::string CfgFolderFor(CfgLayout layout, const CfgEnvironment& environment) {
    if (layout == CfgLayout::BesideProgram)
        return environment.executablePath.empty() ? "./cfg"
                                                  : CfgFolderOf(environment.executablePath);
    // A relative $XDG_CONFIG_HOME is invalid and ignored, like an empty one.
    std::string base = environment.xdgConfigHome;
    if (base.empty() || base.front() != '/')
        base = (environment.home.empty() ? std::string(".") : environment.home) + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/nelumo/cfg";
}

std::string GetCfgFolder() {
    return CfgFolderFor(BuiltCfgLayout(), OwnCfgEnvironment());
}

std::string CfgFolderOf(const std::string& executablePath) {
    return FolderOf(executablePath) + "/cfg";
}

std::string InstalledSettingsOf(const std::string& executablePath) {
    return FolderOf(FolderOf(executablePath)) + "/share/nelumo/" + kSettingsFileName;
}

bool PrepareCfgFolder(CfgLayout layout, const std::string& folder,
                      const std::string& installedSettings) {
    if (layout == CfgLayout::BesideProgram)
        return true;
    if (!MakeFolders(folder, 0700))
        return false;
    CopyIfMissing(installedSettings, folder + "/" + kSettingsFileName);
    return true;
}

std::string OpenCfgFolder() {
    const CfgEnvironment environment = OwnCfgEnvironment();
    const CfgLayout layout = BuiltCfgLayout();
    const std::string folder = CfgFolderFor(layout, environment);
    PrepareCfgFolder(layout, folder, InstalledSettingsOf(environment.executablePath));
    return folder;
}

} // namespace nelumo
