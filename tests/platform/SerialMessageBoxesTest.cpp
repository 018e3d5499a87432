/*
 * Checks SerialMessageBoxes, which shows boxes one at a time over a screen. A plain box raised
 * while another is open is queued and answered at once, and equal waiting boxes are kept only
 * once. ShowThen adds a step under a key, and the step runs after its box closes, the latest one
 * per key. Questions skip the queue and are shown immediately.
 */
#include "platform/SerialMessageBoxes.h"

#include "support/FakeMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo {
namespace {

MessageBoxRequest Box(const std::string& text) {
    return {"Error", text, MessageIcon::Error, MessageButtons::Ok};
}

std::vector<std::string> Texts(const test::FakeMessageBoxes& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes.shown)
        texts.push_back(box.text);
    return texts;
}

TEST(SerialMessageBoxes, BoxesRaisedWhileOneIsOpenWaitOnceEachAndFollowInOrder) {
    test::FakeMessageBoxes screen;
    SerialMessageBoxes boxes(screen);
    int depth = 0, deepest = 0;
    bool flooded = false;
    std::vector<std::string> steps;
    screen.whileOpen = [&](const MessageBoxRequest& open) {
        deepest = std::max(deepest, ++depth);
        // flooded stops the flood from repeating when the queued "first" is shown again later.
        if (open.text == "first" && !flooded) {
            flooded = true;
            for (int i = 0; i < 100; ++i) {
                boxes.Show(Box("again"));
                boxes.ShowThen(Box("refresh"), "switch " + std::to_string(i % 3),
                               [&steps, i] { steps.push_back(std::to_string(i)); });
            }
            // A box equal to the open one is still queued, so it is shown again last, and Show
            // returns Ok without waiting.
            EXPECT_EQ(boxes.Show(Box("first")), MessageResult::Ok); // queued: answered at once
            // Three boxes wait, "again", "refresh" and "first", with the 100 repeats of each
            // folded into one.
            EXPECT_EQ(boxes.WaitingCount(), 3u);
        }
        --depth;
    };
    boxes.Show(Box("first"));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(Texts(screen), (std::vector<std::string>{"first", "again", "refresh", "first"}));
    // One step per key, the latest of each, after its box.
    EXPECT_EQ(steps, (std::vector<std::string>{"99", "97", "98"}));
    // The expected steps follow from i % 3: 99 is the last i for switch 0, 97 for switch 1 and 98
    // for switch 2.
    EXPECT_EQ(boxes.WaitingCount(), 0u);
}

TEST(SerialMessageBoxes, QuestionsAreShownAtOnceAndBoxesOfStepsWaitTheirTurn) {
    test::FakeMessageBoxes screen;
    SerialMessageBoxes boxes(screen);
    screen.answers = {MessageResult::Cancel}; // taken by the question, the first to close
    screen.whileOpen = [&](const MessageBoxRequest& open) {
        if (open.text == "busy") {
            const MessageBoxRequest question{"Warning", "Delete entry?", MessageIcon::Warning,
                                             MessageButtons::OkCancel};
            // The question opens at once inside the busy box and takes the Cancel answer.
            EXPECT_EQ(boxes.Show(question), MessageResult::Cancel);
            // The step runs after "later" closes, so the box it shows comes last.
            boxes.ShowThen(Box("later"), "", [&] { boxes.Show(Box("from a step")); });
        }
    };
    boxes.Show(Box("busy"));
    EXPECT_EQ(Texts(screen),
              (std::vector<std::string>{"busy", "Delete entry?", "later", "from a step"}));
}

} // namespace
} // namespace nelumo
