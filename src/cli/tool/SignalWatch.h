#pragma once

#include "cli/ExitCode.h"

#include <string>

namespace nelumo::cli {

// SIGINT and SIGTERM taken by the command's loop instead of ending the program at once: made
// before any thread starts, it blocks them in its thread and so in every thread started after
// it, and announces them on a signalfd that the loop watches. They stay blocked when it is
// gone, so that a second Ctrl-C while the program winds up cannot cut the winding up short.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The descriptor that becomes readable when a signal came; -1 when it could not be made.
    int Handle() const { return fd_; }
    // Reads the signals waiting; returns the first one taken since the start, 0 while none.
    int Take();
    int Received() const { return received_; }

private:
    int fd_ = -1;
    int received_ = 0;
};

// What a command stopped by a signal says it had done when it had sent no request of its own.
inline constexpr const char* kNothingSentText = "nothing was sent to change a switch.";

// The exit status after the signal: 128 + its number, as the shells report it.
ExitCode ExitCodeOfSignal(int signal);
// "SIGINT" or "SIGTERM".
std::string SignalName(int signal);

} // namespace nelumo::cli
