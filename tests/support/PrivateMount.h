#pragma once

#include <functional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelumo::test {

// Runs step in a child process that has a mount namespace of its own, with a small tmpfs
// mounted at folder (options as for mount(8), e.g. "size=16k"), so that a test can fill a disk
// or make a folder read-only, also as root, without touching the machine. Returns the
// child's exit status (what step returned), or -1 when the machine grants no mount namespace.
inline int InPrivateTmpfs(const std::string& folder, const char* options,
                          const std::function<int()>& step) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
            ::_exit(77);
        }
        ::_exit(step());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Makes the tmpfs at folder read-only; for use inside InPrivateTmpfs.
inline bool RemountReadOnly(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace nelumo::test
