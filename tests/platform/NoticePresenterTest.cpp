// Every box of the program through one presenter: shown from the event loop, one at a time,
// in order, equal waiting notices once, steps after the box is closed.
#include "platform/qt/QtNoticePresenter.h"

#include "support/FakeMessageBoxes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

namespace nelumo {
namespace {

// Collects the text of each box the fake screen was asked to show, in the order they were shown.
std::vector<std::string> Texts(const test::FakeMessageBoxes& screen) {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : screen.shown)
        texts.push_back(box.text);
    return texts;
}

TEST(NoticePresenter, ShowsAfterThePosterReturnedInOrderOneAtATime) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    int depth = 0, deepest = 0;
    // whileOpen runs while a box is open; depth counts nesting, so deepest above 1 would mean a
    // box was shown from inside another.
    screen.whileOpen = [&](const MessageBoxRequest& box) {
        deepest = std::max(deepest, ++depth);
        // Datagrams keep coming while a box is open: what they tell waits its turn.
        if (box.text == "first") {
            // Posted while "first" is open, these queue behind the already waiting "Set
            // successful", and the repeated error is shown only once.
            presenter.Error("Password error.");
            presenter.Error("Password error.");
            presenter.Error("third");
            // Running events inside an open box must not open a second box; deepest stays 1.
            QCoreApplication::processEvents();
        }
        --depth;
    };
    presenter.Error("first");
    presenter.Post(Notice{"Set successful", "Information", MessageIcon::Information});
    EXPECT_TRUE(screen.shown.empty()); // nothing inside the call that posted
    // The event loop runs the posted work, showing each waiting notice in turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(screen),
              (std::vector<std::string>{"first", "Set successful", "Password error.", "third"}));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(screen.shown[1].caption, "Information");
    EXPECT_EQ(screen.shown[1].buttons, MessageButtons::Ok);
    // Everything queued has been shown.
    EXPECT_EQ(presenter.WaitingCount(), 0u);
}

TEST(NoticePresenter, ItemByItemNoticesAreEachShown) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    // PostSeparately does not fold equal notices, so three identical warnings give three boxes.
    for (int i = 0; i < 3; ++i)
        presenter.PostSeparately(
            Notice{"Duplicate IP address in Monitor List.", "Warning", MessageIcon::Warning});
    // ShowWaiting drains the queue directly, with no event loop needed.
    presenter.ShowWaiting();
    EXPECT_EQ(screen.shown.size(), 3u);
}

TEST(NoticePresenter, StepsRunOnceTheBoxIsClosedTheLatestOfAKey) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    std::vector<std::string> ran;
    bool boxOpen = false;
    screen.whileOpen = [&](const MessageBoxRequest&) { boxOpen = true; };
    const Notice refused = ErrorNotice("Dhcp refresh fail");
    // The keys are posted as a, b, a with equal notices: one box is shown, then a single step per
    // key runs. a2 replaces a1 but keeps a's place ahead of b.
    presenter.PostThen(refused, "a", [&] { ran.push_back("a1"); });
    presenter.PostThen(refused, "b", [&] { ran.push_back("b"); });
    presenter.PostThen(refused, "a", [&] { ran.push_back("a2"); });
    EXPECT_TRUE(ran.empty());
    presenter.ShowWaiting();
    EXPECT_TRUE(boxOpen);
    EXPECT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a2", "b"}));
}

TEST(NoticePresenter, AQuestionIsAskedAtOnceAndNoticesWaitForItsAnswer) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    screen.answers = {MessageResult::Cancel};
    screen.whileOpen = [&](const MessageBoxRequest& box) {
        if (box.buttons == MessageButtons::OkCancel) {
            // A notice posted while the question is open waits; even running events inside the
            // question shows nothing more.
            presenter.Error("during the question");
            QCoreApplication::processEvents(); // the question's own event loop
            EXPECT_EQ(screen.shown.size(), 1u);
        }
    };
    // Ask shows its box at once, without going through the queue or the event loop, and returns
    // the answer.
    const MessageResult answer = presenter.Ask(MessageBoxRequest{
        "Warning", "Delete entry?", MessageIcon::Warning, MessageButtons::OkCancel});
    EXPECT_EQ(answer, MessageResult::Cancel);
    // The waiting notice appears only after the question is answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(screen), (std::vector<std::string>{"Delete entry?", "during the question"}));
}

TEST(NoticePresenter, NoticesFromAnotherThreadAreShownOnTheWindowsThread) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    std::thread::id shownOn;
    screen.whileOpen = [&](const MessageBoxRequest&) { shownOn = std::this_thread::get_id(); };
    // Posting from a worker thread only queues the notice; the box is shown later, on the thread
    // that runs the events.
    std::thread poster([&] { presenter.Error("Unable to poll device in Monitor List"); });
    poster.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

TEST(NoticePresenter, AFloodOfDistinctNoticesIsBounded) {
    test::FakeMessageBoxes screen;
    QtNoticePresenter presenter(screen);
    for (int i = 0; i < 2000; ++i)
        presenter.Error("message " + std::to_string(i));
    // 2000 distinct errors are capped at kMaxWaiting, and only that many are shown.
    EXPECT_EQ(presenter.WaitingCount(), NoticeQueue::kMaxWaiting);
    presenter.ShowWaiting();
    EXPECT_EQ(screen.shown.size(), NoticeQueue::kMaxWaiting);
}

} // namespace
} // namespace nelumo
