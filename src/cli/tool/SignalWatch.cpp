/*
 * Blocks SIGINT and SIGTERM in the calling thread and opens a non-blocking signalfd for them. Take
 * drains that descriptor and remembers the first signal. The free functions turn a signal into an
 * exit status and a name.
 */
#include "cli/tool/SignalWatch.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nelumo::cli {

namespace {

sigset_t Watched() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

SignalWatch::SignalWatch() {
    const sigset_t signals = Watched();
    // The descriptor is opened only when the mask took; otherwise fd_ stays -1 and Take keeps
    // returning 0.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0) {
        fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    }
}

SignalWatch::~SignalWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int SignalWatch::Take() {
    signalfd_siginfo info{};
    while (fd_ >= 0 && read(fd_, &info, sizeof info) == ssize_t(sizeof info)) {
        // Later signals are still read, which empties the descriptor, but they never replace the
        // first one.
        if (received_ == 0) {
            received_ = int(info.ssi_signo);
        }
    }
    return received_;
}

ExitCode ExitCodeOfSignal(int signal) {
    return signal == SIGTERM ? ExitCode::Terminated : ExitCode::Interrupted;
}

std::string SignalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}

} // namespace nelumo::cli
