// The command line's event loop and its notice sink, without sockets.
#include "cli/tool/EventLoop.h"
#include "VirtualLoopClock.h"
#include "cli/tool/CliNotices.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace nelumo::cli {
namespace {

TEST(EventLoop, TimersRunByWhenTheyFallDueThenByTheOrderSet) {
    EventLoop loop;
    std::vector<std::string> ran;
    loop.SingleShot(30, [&] { ran.push_back("30a"); });
    loop.SingleShot(0, [&] {
        ran.push_back("0");
        // A step set from a step runs on a later pass, after what is due now.
        loop.SingleShot(0, [&] { ran.push_back("0 from 0"); });
    });
    loop.SingleShot(30, [&] { ran.push_back("30b"); });
    loop.SingleShot(10, [&] { ran.push_back("10"); });
    EXPECT_TRUE(loop.RunUntil([&] { return ran.size() == 5; },
                              EventLoop::Clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(ran, (std::vector<std::string>{"0", "0 from 0", "10", "30a", "30b"}));
}

TEST(EventLoop, StepsPostedFromOtherThreadsRunOnTheLoopsThreadInOrder) {
    EventLoop loop;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            loop.Post([&ran, &threads, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    EXPECT_TRUE(loop.RunUntil([&] { return ran.size() == 100; },
                              EventLoop::Clock::now() + std::chrono::seconds(30)));
    poster.join();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ran[size_t(i)], i);
        EXPECT_EQ(threads[size_t(i)], std::this_thread::get_id());
    }
}

TEST(EventLoop, ARunEndsAtItsDeadlineWhenNothingHappens) {
    EventLoop loop;
    bool ran = false;
    loop.SingleShot(60000, [&] { ran = true; });
    EXPECT_FALSE(loop.RunUntil([] { return false; }, EventLoop::Clock::now()));
    EXPECT_FALSE(ran);
}

TEST(EventLoop, AReadableDescriptorIsHandedToItsWatch) {
    EventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    std::string got;
    loop.WatchReadable(fds[0], [&] {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        got.append(buffer, size_t(std::max<ssize_t>(n, 0)));
    });
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    EXPECT_TRUE(loop.RunUntil([&] { return got == "ab"; },
                              EventLoop::Clock::now() + std::chrono::seconds(30)));
    close(fds[0]);
    close(fds[1]);
}

// On a clock of its own the loop takes its time from that clock alone: timers fall due, and
// runs end, by its time, in the order they would in real time.
TEST(EventLoop, OnAClockOfItsOwnEverythingFallsDueByThatClock) {
    test::VirtualLoopClock clock;
    EventLoop loop(clock);
    const EventLoop::Clock::time_point start = loop.Now();
    std::vector<std::string> ran;
    loop.SingleShot(60000, [&] { ran.push_back("60 s"); });
    loop.SingleShot(5000, [&] { ran.push_back("5 s"); });
    loop.RunFor(3000);
    EXPECT_EQ(loop.Now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(loop.RunUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"5 s", "60 s"}));
    EXPECT_EQ(loop.Now() - start, std::chrono::seconds(60));
}

// Closes the pipe's writing end and returns all that was written to it.
std::string Drain(int (&fds)[2]) {
    close(fds[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        written.append(buffer, size_t(n));
    }
    close(fds[0]);
    return written;
}

// What the sink writes: each line of a notice on its own, prefixed, control characters and
// invalid bytes from the wire made harmless; the steps of PostThen run on the loop.
TEST(CliNotices, EachLineIsWrittenPrintableAndStepsRunOnTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    EventLoop loop;
    CliNotices notices(loop, fds[1]);
    notices.Error("Switch cannot be configured.\nPlease upload firmware and retry.");
    notices.Post(Notice{"name \x1b[2J\xff\r", "Error", MessageIcon::Error});
    bool stepRan = false;
    notices.PostThen(ErrorNotice("Dhcp refresh fail"), "k", [&] { stepRan = true; });
    EXPECT_FALSE(stepRan);
    EXPECT_TRUE(
        loop.RunUntil([&] { return stepRan; }, EventLoop::Clock::now() + std::chrono::seconds(30)));
    const std::string written = Drain(fds);
    EXPECT_EQ(written, "nelumo-cli: Switch cannot be configured.\n"
                       "nelumo-cli: Please upload firmware and retry.\n"
                       "nelumo-cli: name \xEF\xBF\xBD[2J\xEF\xBF\xBD\n"
                       "nelumo-cli: Dhcp refresh fail\n");
    EXPECT_EQ(notices.Count(), 3u);
}

// The watcher's sink: a text told less than a minute ago is counted, not written again.
TEST(CliNotices, NotKeepingARepeatedTextIsWrittenOncePerMinute) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    EventLoop loop;
    CliNotices notices(loop, fds[1]);
    notices.SetKeeping(false);
    for (int i = 0; i < 500; ++i) {
        notices.Error("Password error.");
        notices.Error("Unable to poll device in Monitor List");
    }
    const std::string written = Drain(fds);
    EXPECT_EQ(written, "nelumo-cli: Password error.\n"
                       "nelumo-cli: Unable to poll device in Monitor List\n");
    EXPECT_EQ(notices.Count(), 0u);
}

// The minute of a repeated text is the loop's: once it has passed, the text is written again
// with how often it was held back.
TEST(CliNotices, ARepeatedTextIsWrittenAgainOnceTheLoopsMinuteHasPassed) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    test::VirtualLoopClock clock;
    EventLoop loop(clock);
    CliNotices notices(loop, fds[1]);
    notices.SetKeeping(false);
    for (int i = 0; i < 3; ++i) {
        notices.Error("Password error.");
    }
    loop.RunFor(59000);
    notices.Error("Password error.");
    loop.RunFor(1000);
    notices.Error("Password error.");
    EXPECT_EQ(Drain(fds), "nelumo-cli: Password error.\n"
                          "nelumo-cli: Password error.\n"
                          "nelumo-cli: (3 more times since it was last told)\n");
}

} // namespace
} // namespace nelumo::cli
