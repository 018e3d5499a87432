#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelumo::test {

namespace detail {

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Gives the calling process a mount namespace of its own. As root that is all it takes;
// any other user first gets a user namespace in which it is root, as scripts/lab does, so
// that it may mount there too. The mounts it makes are seen by nobody else.
inline bool EnterPrivateMounts() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
               !WriteProcFile("/proc/self/setgroups", "deny") ||
               !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
               !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    // Nothing mounted here travels back to the machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace detail

// The status InPrivateMounts gives when the machine grants no mount namespace.
inline constexpr int kNoPrivateMounts = -1;

// Runs step in a child process with a mount namespace of its own (see EnterPrivateMounts),
// so that a test can fill a disk or make a folder read-only, as any user, without touching
// the machine. Returns the child's exit status (what step returned), or kNoPrivateMounts.
inline int InPrivateMounts(const std::function<int()>& step) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!detail::EnterPrivateMounts()) {
            ::_exit(77);
        }
        ::_exit(step());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) {
        return kNoPrivateMounts;
    }
    return WEXITSTATUS(status);
}

// The same with a small tmpfs mounted at folder (options as for mount(8), e.g. "size=16k").
inline int InPrivateTmpfs(const std::string& folder, const char* options,
                          const std::function<int()>& step) {
    return InPrivateMounts([&] {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
            return 77;
        }
        return step();
    });
}

// Makes the tmpfs at folder read-only; for use inside InPrivateTmpfs.
inline bool RemountReadOnly(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Puts a read-only view of folder in its place, files and all; for use inside
// InPrivateMounts. Unlike file modes, it holds for root too.
inline bool BindReadOnly(const std::string& folder) {
    return ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
}

} // namespace nelumo::test
