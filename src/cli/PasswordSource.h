#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelumo::cli {

// A password that was read, or why none was. The error never holds the password or any
// part of what was read.
struct PasswordOutcome {
    std::string password;
    std::string error;
    // The cancel descriptor became readable before the line ended: nothing was taken.
    bool interrupted = false;
    // Said on standard error while the password is still used: a password file that other
    // users can read.
    std::string warning;
    bool ok() const { return error.empty() && !interrupted; }
};

// Waits until fd has something to read (or its end, or an error to report); false when
// cancelFd (-1: none) became readable first. cancelFd is only looked at, never read.
bool WaitToRead(int fd, int cancelFd);

// Longer lines are refused rather than read on without end.
inline constexpr size_t kMaxPasswordBytes = 1024;

// Each read below gives up, interrupted, once cancelFd (-1: none) becomes readable: the
// command line passes the descriptor that announces SIGINT and SIGTERM.

// Shows the prompt on outFd and reads one line from the terminal inFd with its echo turned
// off; the echo is restored and a line ended on outFd, also when interrupted. Refused when
// inFd is not a terminal.
PasswordOutcome ReadPasswordFromTerminal(int inFd, int outFd, std::string_view prompt,
                                         int cancelFd = -1);

// The first line of the file, its CR/LF ended; a pipe (such as "<(command)") works too. A
// regular file readable by its group or by others gets a warning, as ssh gives for keys.
PasswordOutcome ReadPasswordFile(const std::string& path, int cancelFd = -1);

// The next line from fd (standard input for --password-stdin), read byte by byte so that
// the line after it is left for the next read.
PasswordOutcome ReadPasswordStream(int fd, int cancelFd = -1);

// Overwrites the password's bytes before it is let go.
void WipePassword(std::string& password);

} // namespace nelumo::cli
