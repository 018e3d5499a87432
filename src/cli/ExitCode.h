#pragma once

namespace nelumo::cli {

// What nelumo-cli's exit status tells a script. The help text and the man page list them.
enum class ExitCode : int {
    Done = 0,
    Refused = 1,    // the switch refused; its message is on standard error
    Usage = 2,      // the command line is wrong, or a value fails the dialogs' checks
    NoAnswer = 3,   // the switch, or any switch, did not answer
    LocalError = 4, // a file or a socket of this host failed
    SomeFailed = 5, // of several switches, some done and some not, or not alike
    // Stopped by a signal, after what was under way was wound up (the shells' 128 + signal):
    Interrupted = 130, // SIGINT (Ctrl-C)
    Terminated = 143,  // SIGTERM
};

inline int ToInt(ExitCode code) {
    return static_cast<int>(code);
}

} // namespace nelumo::cli
