#include "cli/PasswordSource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nelumo::cli {
namespace {

enum class LineEnd { Newline, EndOfInput, TooLong, NulByte, ReadError, Interrupted };

// Reads up to a newline or the end of the input, a byte at a time. The newline and a CR
// before it are not kept.
LineEnd ReadLine(int fd, int cancelFd, std::string& line, bool& readAny, int& readError) {
    line.clear();
    readAny = false;
    LineEnd end = LineEnd::EndOfInput;
    for (;;) {
        if (!WaitToRead(fd, cancelFd)) {
            end = LineEnd::Interrupted;
            break;
        }
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            readError = errno;
            end = LineEnd::ReadError;
            break;
        }
        if (got == 0) {
            break;
        }
        readAny = true;
        if (c == '\n') {
            end = LineEnd::Newline;
            break;
        }
        if (c == '\0') {
            end = LineEnd::NulByte;
            break;
        }
        if (line.size() == kMaxPasswordBytes + 1) { // room for a CR before the newline
            end = LineEnd::TooLong;
            break;
        }
        line += c;
    }
    if ((end == LineEnd::Newline || end == LineEnd::EndOfInput) && !line.empty() &&
        line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > kMaxPasswordBytes) {
        end = LineEnd::TooLong;
    }
    if (end != LineEnd::Newline && end != LineEnd::EndOfInput) {
        WipePassword(line);
        line.clear();
    }
    return end;
}

// The password of the next line, or the error in words about "where", which names the
// source; "nothing" is the error when there is not even an empty line.
PasswordOutcome LineOutcome(int fd, int cancelFd, const std::string& where,
                            const std::string& nothing) {
    PasswordOutcome outcome;
    bool readAny = false;
    int readError = 0;
    switch (ReadLine(fd, cancelFd, outcome.password, readAny, readError)) {
    case LineEnd::Newline:
        break;
    case LineEnd::EndOfInput:
        if (!readAny) {
            outcome.error = nothing;
        }
        break;
    case LineEnd::TooLong:
        outcome.error = "the password in " + where + " is longer than " +
                        std::to_string(kMaxPasswordBytes) + " bytes";
        break;
    case LineEnd::NulByte:
        outcome.error = "the password in " + where + " holds a NUL byte";
        break;
    case LineEnd::ReadError:
        outcome.error = "cannot read " + where + ": " + std::strerror(readError);
        break;
    case LineEnd::Interrupted:
        outcome.interrupted = true;
        break;
    }
    return outcome;
}

void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        text.remove_prefix(static_cast<size_t>(wrote));
    }
}

// No password, for the reason given.
PasswordOutcome Failure(std::string error) {
    PasswordOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

} // namespace

bool WaitToRead(int fd, int cancelFd) {
    if (cancelFd < 0) {
        return true;
    }
    pollfd watched[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A failed poll leaves the read to find and tell what is wrong.
        return ready < 0 || watched[1].revents == 0;
    }
}

PasswordOutcome ReadPasswordFromTerminal(int inFd, int outFd, std::string_view prompt,
                                         int cancelFd) {
    termios saved{};
    if (::isatty(inFd) == 0 || ::tcgetattr(inFd, &saved) != 0) {
        return Failure("cannot ask for the password: there is no terminal (use --password-file "
                       "FILE or --password-stdin)");
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH: what was typed ahead was echoed already and is not taken as the password.
    if (::tcsetattr(inFd, TCSAFLUSH, &quiet) != 0) {
        return Failure(std::string("cannot turn off the terminal's echo: ") + std::strerror(errno));
    }
    WriteText(outFd, prompt);
    PasswordOutcome outcome = LineOutcome(inFd, cancelFd, "the terminal", "no password was typed");
    ::tcsetattr(inFd, TCSANOW, &saved);
    // The Enter that ended the password was not echoed.
    WriteText(outFd, "\n");
    return outcome;
}

PasswordOutcome ReadPasswordFile(const std::string& path, int cancelFd) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return Failure("cannot open the password file " + path + ": " + std::strerror(errno));
    }
    PasswordOutcome outcome = LineOutcome(fd, cancelFd, "the password file " + path,
                                          "the password file " + path + " is empty");
    // A pipe or a terminal has no mode worth a word: only a file keeps the password.
    struct stat status {};
    if (outcome.ok() && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        outcome.warning =
            "warning: " + path + " is readable by others (mode " + mode + "); make it 0600";
    }
    ::close(fd);
    return outcome;
}

PasswordOutcome ReadPasswordStream(int fd, int cancelFd) {
    return LineOutcome(fd, cancelFd, "standard input", "no password on standard input");
}

void WipePassword(std::string& password) {
    // volatile: the compiler may not drop stores to memory about to be released.
    volatile char* bytes = password.data();
    for (size_t i = 0; i < password.size(); ++i) {
        bytes[i] = 0;
    }
    password.clear();
}

} // namespace nelumo::cli
