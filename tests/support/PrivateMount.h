#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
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
// that it may mount there too. The mounts it makes are seen by nobody else. On a refusal,
// why says which call was refused and why.
inline bool EnterPrivateMounts(std::string& why) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const auto refused = [&why](const char* call) {
        why = std::string(call) + ": " + std::strerror(errno);
        return false;
    };
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return refused("unshare(CLONE_NEWNS)");
        }
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return refused("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        }
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return refused("writing the user namespace's maps");
        }
    }
    // Nothing mounted here travels back to the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return refused("making / private");
    }
    return true;
}

// Says on standard error which mount inside the namespace failed; the step then fails.
inline bool MountFailed(const char* what, const std::string& folder) {
    std::fprintf(stderr, "%s %s: %s\n", what, folder.c_str(), std::strerror(errno));
    return false;
}

} // namespace detail

// What became of a step run in a mount namespace of its own.
struct PrivateRun {
    // The machine granted no mount namespace, so the step did not run: the case cannot run
    // here and may skip. Nothing else is a skip.
    bool refused = false;
    // What the step returned; -1 when it did not return (the child died of a signal or never
    // reached the step).
    int status = -1;
    // How the child ended, for the case's message: the refusal, the signal, or the status.
    std::string what;
};

inline std::ostream& operator<<(std::ostream& out, const PrivateRun& run) {
    return out << run.what;
}

// The step's return value that says its own set-up inside the namespace (a mount) failed.
inline constexpr int kMountFailed = 125;

// Runs step in a child process with a mount namespace of its own (see EnterPrivateMounts),
// so that a test can fill a disk or make a folder read-only, as any user, without touching
// the machine. Only a refused namespace is reported as such; a child that dies of a signal
// (a crash, a sanitizer's abort) or returns anything but 0 is the step's failure, told in
// what.
inline PrivateRun InPrivateMounts(const std::function<int()>& step) {
    // The child tells through the pipe whether it got its namespace: 'R' and the reason when
    // it was refused, 'E' once it is in and runs the step.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return PrivateRun{false, -1, std::string("pipe: ") + std::strerror(errno)};
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        const std::string why = std::string("fork: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return PrivateRun{false, -1, why};
    }
    if (child == 0) {
        ::close(report[0]);
        std::string why;
        if (!detail::EnterPrivateMounts(why)) {
            const std::string message = "R" + why;
            [[maybe_unused]] const ssize_t n = ::write(report[1], message.data(), message.size());
            ::_exit(1);
        }
        [[maybe_unused]] const ssize_t n = ::write(report[1], "E", 1);
        ::close(report[1]);
        ::_exit(step());
    }
    ::close(report[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        told.append(buffer, size_t(n));
    }
    ::close(report[0]);
    int wait = 0;
    while (::waitpid(child, &wait, 0) != child) {
        if (errno != EINTR) {
            return PrivateRun{false, -1, std::string("waitpid: ") + std::strerror(errno)};
        }
    }

    PrivateRun run;
    const bool entered = !told.empty() && told[0] == 'E';
    if (!told.empty() && told[0] == 'R' && WIFEXITED(wait)) {
        run.refused = true;
        run.what = told.substr(1);
    } else if (WIFSIGNALED(wait)) {
        const int signal = WTERMSIG(wait);
        run.what = std::string("the child died of signal ") + std::to_string(signal) + " (" +
                   ::strsignal(signal) + ")" +
                   (entered ? " while running the step" : " before it had its namespace");
    } else if (!entered) {
        run.what = "the child ended with status " + std::to_string(WEXITSTATUS(wait)) +
                   " before it had its namespace";
    } else {
        run.status = WEXITSTATUS(wait);
        run.what = run.status == kMountFailed
                       ? "a mount inside the namespace failed (its reason is on standard error)"
                       : "the step returned " + std::to_string(run.status);
    }
    return run;
}

// The same with a small tmpfs mounted at folder (options as for mount(8), e.g. "size=16k").
inline PrivateRun InPrivateTmpfs(const std::string& folder, const char* options,
                                 const std::function<int()>& step) {
    return InPrivateMounts([&] {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
            detail::MountFailed("mounting a tmpfs at", folder);
            return kMountFailed;
        }
        return step();
    });
}

// Makes the tmpfs at folder read-only; for use inside InPrivateTmpfs. When it fails, it says
// why on standard error, and the step returns kMountFailed.
inline bool RemountReadOnly(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 ||
           detail::MountFailed("remounting read-only", folder);
}

// Puts a read-only view of folder in its place, files and all; for use inside
// InPrivateMounts. Unlike file modes, it holds for root too. As RemountReadOnly when it fails.
inline bool BindReadOnly(const std::string& folder) {
    return (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
                0) ||
           detail::MountFailed("binding read-only", folder);
}

} // namespace nelumo::test
