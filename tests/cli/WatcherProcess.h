#pragma once
// The watcher in the end-to-end tests: starting and stopping it (its Monitor List file and
// what it serves: MetricsReading.h).

#include "LabProcess.h"
#include "MetricsReading.h"
#include "protocol/DeviceEntry.h"
#include "support/TempFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nelumo::test {

// nelumo-cli watch of the list on 127.0.0.1:port, its standard error into err; its pid, or -1.
inline pid_t StartWatcher(const std::string& list, int port, const std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const char* argv[] = {NELUMO_CLI, "watch",        "--monitor-file", list.c_str(),
                          "--listen", listen.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, NELUMO_CLI, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// SIGTERM to the watcher: its exit status once it ended, -1 when it did not end by itself.
inline int StopWatcher(pid_t pid) {
    int status = -1;
    if (kill(pid, SIGTERM) != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace nelumo::test
