// SIGINT and SIGTERM in nelumo-cli: taken by the loop through a signalfd, and the terminal given
// back when one comes at the password prompt.
#include "TerminalReading.h"
#include "cli/PasswordSource.h"
#include "cli/tool/EventLoop.h"
#include "cli/tool/SignalWatch.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace nelumo::cli {
namespace {

// The signals of a test go to its own thread; they are let through again after it, once
// the watch has taken them.
class Interrupt : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &saved_), 0); }
    void TearDown() override { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_{};
};

using test::ReadUntil;

// Ctrl-C while the password is typed: the echo comes back, the prompt's line is ended, and
// nothing typed is taken.
TEST_F(Interrupt, SigintAtThePasswordPromptGivesTheTerminalBack) {
    SignalWatch signals;
    ASSERT_GE(signals.Handle(), 0);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);

    const pthread_t reader = pthread_self();
    std::thread typist([&] {
        // The prompt comes once the echo is off; half a password is typed, then Ctrl-C.
        ReadUntil(master, "Password: ");
        [[maybe_unused]] const ssize_t typed = ::write(master, "hunt", 4);
        pthread_kill(reader, SIGINT);
    });
    const PasswordOutcome outcome =
        ReadPasswordFromTerminal(slave, slave, "Password: ", signals.Handle());
    typist.join();

    EXPECT_TRUE(outcome.interrupted);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.password, "");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(signals.Take(), SIGINT);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(ReadUntil(master, "\n"), "\r\n");
    ::close(slave);
    ::close(master);
}

// A signal interrupts the loop: nothing more of what it holds runs, every run ends at once,
// and the first signal is the one that counts, whatever comes after it.
TEST_F(Interrupt, TheFirstSignalStopsTheLoop) {
    SignalWatch signals;
    EventLoop loop;
    loop.WatchReadable(signals.Handle(), [&] {
        if (signals.Take() != 0) {
            loop.Interrupt();
        }
    });
    bool ran = false;
    loop.Post([&] { ran = true; });
    loop.SingleShot(0, [&] { ran = true; });
    pthread_kill(pthread_self(), SIGTERM);
    EXPECT_FALSE(loop.RunUntil([&] { return ran; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(loop.Interrupted());
    pthread_kill(pthread_self(), SIGINT);
    EXPECT_FALSE(loop.RunUntil([&] { return ran; }));
    EXPECT_EQ(signals.Take(), SIGTERM);
    EXPECT_EQ(ExitCodeOfSignal(signals.Received()), ExitCode::Terminated);
}

} // namespace
} // namespace nelumo::cli
