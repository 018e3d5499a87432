/*
 * Tests for reading a password from a file, from a stream and from a terminal, each giving a
 * PasswordOutcome with a password, an error and a warning. ReadPasswordFile keeps the first line
 * without its line end, and warns when the file's mode lets group or others read it.
 * ReadPasswordStream reads one line per call from a shared descriptor. ReadPasswordFromTerminal
 * prompts on a pseudo-terminal while the echo is off, and restores the terminal afterwards. Each
 * error is compared whole, and the marker kSecret must never appear in one.
 */
#include "cli/PasswordSource.h"
#include "TerminalReading.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace nelumo::cli {
namespace {

using test::TempFolder;

// The cases reuse one path, so each write must leave only its own text there; otherwise " hunter2
// \t" would not come back exactly.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A marker inside every password below: no error may hold it.
constexpr const char* kSecret = "hunter2";

// The line end is "\n" or a single "\r" just before it, so "hunter2\r\r\n" keeps one CR. The last
// case shows that kMaxPasswordBytes is accepted and that the CRLF after it does not count toward
// the limit.
TEST(PasswordFile, TheFirstLineWithoutItsLineEnd) {
    TempFolder folder;
    const struct {
        std::string contents;
        std::string password;
    } cases[] = {
        {"hunter2\n", "hunter2"},
        {"hunter2", "hunter2"}, // no newline at the end
        {"hunter2\r\nsecond line\n", "hunter2"},
        {" hunter2 \t\n", " hunter2 \t"}, // spaces belong to the password
        {"\nhunter2\n", ""},              // an empty first line is an empty password
        {"hunter2\r\r\n", "hunter2\r"},   // one CR before the newline is the line end
        {std::string(kMaxPasswordBytes, 'x') + "\r\n", std::string(kMaxPasswordBytes, 'x')},
    };
    for (const auto& c : cases) {
        WriteText(folder.file("pw"), c.contents);
        const PasswordOutcome outcome = ReadPasswordFile(folder.file("pw"));
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(outcome.password, c.password);
    }
}

TEST(PasswordFile, ErrorsNameTheFileAndNeverThePassword) {
    TempFolder folder;
    const std::string path = folder.file("pw");
    ::mkdir(folder.file("folder").c_str(), 0700);
    const struct {
        std::string path;
        std::string contents; // written to path when not empty
        std::string error;
    } cases[] = {
        {folder.file("missing"), "",
         "cannot open the password file " + folder.file("missing") + ": No such file or directory"},
        {folder.file("folder"), "",
         "cannot read the password file " + folder.file("folder") + ": Is a directory"},
        {folder.file("empty"), "", "the password file " + folder.file("empty") + " is empty"},
        {path, std::string(kMaxPasswordBytes, 'x') + kSecret + "\n",
         "the password in the password file " + path + " is longer than 1024 bytes"},
        {path, std::string("hunter2") + '\0' + "rest\n",
         "the password in the password file " + path + " holds a NUL byte"},
    };
    // The loop writes only non-empty contents, so the empty file has to be made here, before the
    // loop, for the "is empty" case to find it.
    WriteText(folder.file("empty"), "");
    for (const auto& c : cases) {
        if (!c.contents.empty()) {
            WriteText(c.path, c.contents);
        }
        const PasswordOutcome outcome = ReadPasswordFile(c.path);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.password, "");
        // The too-long case puts kSecret just past the limit, so this check shows that the error
        // does not quote the rejected text.
        EXPECT_EQ(outcome.error.find(kSecret), std::string::npos);
    }
}

// A password file other users can read is used, with a warning that names it and its mode;
// a pipe has no mode to warn about.
TEST(PasswordFile, OneReadableByOthersIsUsedWithAWarning) {
    TempFolder folder;
    const std::string path = folder.file("pw");
    WriteText(path, "hunter2\n");
    // Any read bit for group or for others warns, so 0640 and 0604 do, while 0600 and 0400 do not.
    const struct {
        mode_t mode;
        std::string warning;
    } cases[] = {
        {0600, ""},
        {0400, ""},
        {0644, "warning: " + path + " is readable by others (mode 0644); make it 0600"},
        {0640, "warning: " + path + " is readable by others (mode 0640); make it 0600"},
        {0604, "warning: " + path + " is readable by others (mode 0604); make it 0600"},
    };
    for (const auto& c : cases) {
        // The same file is re-moded in place, so each case sees the one "hunter2\n" written above.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const PasswordOutcome outcome = ReadPasswordFile(path);
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(outcome.password, "hunter2");
        EXPECT_EQ(outcome.warning, c.warning);
    }

    // The write end is closed before the read so that the reader meets end of input after the
    // line. Eight bytes fit in a pipe's buffer, so the write does not block.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "hunter2\n", 8), 8);
    ::close(fds[1]);
    const PasswordOutcome piped = ReadPasswordFile("/dev/fd/" + std::to_string(fds[0]));
    ::close(fds[0]);
    EXPECT_EQ(piped.password, "hunter2");
    EXPECT_EQ(piped.warning, "");
}

// All three calls share one descriptor. Each must stop at its own newline without reading ahead,
// or the second call would find nothing. The third line is kMaxPasswordBytes + 1 bytes with no
// newline, so it is over the limit.
TEST(PasswordStream, LineByLineSoThatTheNextLineIsLeft) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string input = "hunter2\r\nnew-secret\n" + std::string(kMaxPasswordBytes + 1, 'y');
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    EXPECT_EQ(ReadPasswordStream(fds[0]).password, "hunter2");
    EXPECT_EQ(ReadPasswordStream(fds[0]).password, "new-secret");
    const PasswordOutcome tooLong = ReadPasswordStream(fds[0]);
    EXPECT_EQ(tooLong.error, "the password in standard input is longer than 1024 bytes");
    EXPECT_EQ(tooLong.password, "");
    ::close(fds[0]);

    // With the write end closed and nothing written, the first read already sees end of input.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    EXPECT_EQ(ReadPasswordStream(fds[0]).error, "no password on standard input");
    ::close(fds[0]);
}

using test::ReadUntil;

// The reader thread blocks on the slave side while this thread types on the master side. The check
// that ECHO starts on keeps the later comparison meaningful.
TEST(PasswordTerminal, ReadWithoutEchoAndTheEchoRestored) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_NE(before.c_lflag & ECHO, 0u);

    PasswordOutcome outcome;
    std::thread reader(
        [&] { outcome = ReadPasswordFromTerminal(slave, slave, "Password for 198.51.100.7: "); });
    // The prompt comes once the echo is off; the typing after it must not come back.
    EXPECT_EQ(ReadUntil(master, ": "), "Password for 198.51.100.7: ");
    // This is written only after the prompt arrived, which is when the echo is already off, so
    // none of it may be echoed.
    ASSERT_EQ(::write(master, "hunter2\n", 8), 8);
    reader.join();
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.password, "hunter2");
    // Only the line the reader ended (the terminal turns "\n" into "\r\n").
    EXPECT_EQ(ReadUntil(master, "\n"), "\r\n");

    // The whole c_lflag is compared with its value before, so any local flag left changed fails
    // the test, not only ECHO.
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // With the echo back, typing shows again.
    ASSERT_EQ(::write(master, "x\n", 2), 2);
    // Seeing "x" echoed proves that the restored flags took effect on the live terminal.
    EXPECT_EQ(ReadUntil(master, "\n"), "x\r\n");
    ::close(slave);
    ::close(master);
}

// A regular file is not a terminal, so the call refuses outright instead of reading the "hunter2"
// in it, and its error points to the two options that do work.
TEST(PasswordTerminal, NoTerminalIsAnErrorThatNamesTheOtherWays) {
    TempFolder folder;
    WriteText(folder.file("pw"), "hunter2\n");
    const int fd = ::open(folder.file("pw").c_str(), O_RDONLY | O_CLOEXEC);
    const PasswordOutcome outcome = ReadPasswordFromTerminal(fd, fd, "Password: ");
    ::close(fd);
    EXPECT_EQ(outcome.error, "cannot ask for the password: there is no terminal (use "
                             "--password-file FILE or --password-stdin)");
    EXPECT_EQ(outcome.password, "");
}

TEST(PasswordTerminal, EndOfInputAtOnceIsNoPassword) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    PasswordOutcome outcome;
    std::thread reader([&] { outcome = ReadPasswordFromTerminal(slave, slave, "Password: "); });
    ReadUntil(master, ": ");
    // On a terminal in canonical mode, the default end-of-file character on an empty line makes
    // read return zero bytes.
    const char endOfFile = 4; // Ctrl-D
    ASSERT_EQ(::write(master, &endOfFile, 1), 1);
    reader.join();
    EXPECT_EQ(outcome.error, "no password was typed");
    ::close(slave);
    ::close(master);
}

} // namespace
} // namespace nelumo::cli
