/*
 * Checks that RefreshSecondsOf gives the seconds for each of five refresh menu commands, and 0 for
 * the neighbouring command numbers and one further command.
 */
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

namespace nelumo::ui {
namespace {

TEST(RefreshTime, TheFiveMenuItemsAndNothingElse) {
    const struct {
        int command;
        int seconds;
    } cases[] = {{32778, 15},  {32779, 30}, {32780, 60}, {32781, 120},
                 {32782, 300}, {32777, 0},  {32783, 0},  {32793, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RefreshSecondsOf(c.command), c.seconds) << c.command;
    }
}

} // namespace
} // namespace nelumo::ui
