#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo::cli {
namespace {

// What each update wrote, in order, with the empty ones left out.
std::vector<std::string> Written(ProgressLine& progress, const std::vector<uint64_t>& sent) {
    std::vector<std::string> written;
    for (const uint64_t bytes : sent) {
        std::string text = progress.Update(bytes);
        if (!text.empty()) {
            written.push_back(text);
        }
    }
    std::string end = progress.Finish();
    if (!end.empty()) {
        written.push_back(end);
    }
    return written;
}

TEST(ProgressLine, OnATerminalOneBarRedrawnWhenItsPercentageChanges) {
    ProgressLine progress(2000, true);
    EXPECT_EQ(Written(progress, {0, 5, 512, 1024, 1030, 2000, 2000}),
              (std::vector<std::string>{
                  "\r[....................]    0%  0 of 2000 bytes",
                  "\r[#####...............]   25%  512 of 2000 bytes",
                  "\r[##########..........]   51%  1024 of 2000 bytes",
                  "\r[####################]  100%  2000 of 2000 bytes",
                  "\n",
              }));
}

TEST(ProgressLine, InALogALineAtEachTenth) {
    ProgressLine progress(1000, false);
    // 99 is below the first tenth; 350 passes three at once; 999 is not the whole yet.
    EXPECT_EQ(Written(progress, {0, 99, 100, 150, 350, 400, 999, 1000}),
              (std::vector<std::string>{
                  "sent 100 of 1000 bytes\n",
                  "sent 350 of 1000 bytes\n",
                  "sent 400 of 1000 bytes\n",
                  "sent 999 of 1000 bytes\n",
                  "sent 1000 of 1000 bytes\n",
              }));
}

TEST(ProgressLine, EdgesOfTheCount) {
    // An empty image is whole at once; more than the whole counts as the whole.
    ProgressLine empty(0, false);
    EXPECT_EQ(Written(empty, {0, 0}), (std::vector<std::string>{"sent 0 of 0 bytes\n"}));
    ProgressLine over(100, true);
    EXPECT_EQ(Written(over, {150}),
              (std::vector<std::string>{"\r[####################]  100%  100 of 100 bytes", "\n"}));
    // An image of 16 EiB does not overflow the percentage.
    const uint64_t huge = UINT64_MAX;
    ProgressLine large(huge, false);
    EXPECT_EQ(large.Update(huge / 2),
              "sent " + std::to_string(huge / 2) + " of " + std::to_string(huge) + " bytes\n");
    // A transfer that ends before its first update leaves the terminal's line alone.
    ProgressLine unused(100, true);
    EXPECT_EQ(unused.Finish(), "");
}

} // namespace
} // namespace nelumo::cli
