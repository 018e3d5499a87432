/*
 * Checks the pictures MakePicture draws by walking rows, columns and diagonals of pixels and
 * comparing what is met against the expected shapes: the program's icon as nested squares, a
 * downward arrow, status icons whose corners are -1, and trap discs with a closed black rim.
 * Pixels are compared as small colour numbers through At, and sizes are checked first so the walks
 * stay inside the picture.
 */
#include "ui/Pictures.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace nelumo::ui {
namespace {

constexpr int8_t kBlack = 0, kGreen = 2, kSilver = 7, kRed = 9, kYellow = 11, kBlue = 12,
                 kWhite = 15;

// The colours met walking a line of pixels, each run once.
template <typename At> std::vector<int8_t> Runs(int length, At at) {
    std::vector<int8_t> runs;
    for (int i = 0; i < length; ++i)
        if (runs.empty() || runs.back() != at(i))
            runs.push_back(at(i));
    return runs;
}

TEST(Pictures, TheProgramsIconIsNestedSquaresAtBothSizes) {
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const Picture p = MakePicture(IDI_PROGRAM, size);
        ASSERT_EQ(p.width, size);
        ASSERT_EQ(p.height, size);
        // Nine runs, symmetric about the yellow centre, so every ring must show on both sides of
        // the middle.
        const std::vector<int8_t> rings{kBlack, kWhite, kBlue,  kGreen, kYellow,
                                        kGreen, kBlue,  kWhite, kBlack};
        // Across the middle, down the middle and along the diagonal: the same rings.
        EXPECT_EQ(Runs(size, [&](int i) { return p.At(i, size / 2); }), rings);
        EXPECT_EQ(Runs(size, [&](int i) { return p.At(size / 2, i); }), rings);
        // The diagonal shows the same nine runs only if every ring is square rather than a circle
        // or a cross.
        EXPECT_EQ(Runs(size, [&](int i) { return p.At(i, i); }), rings);
    }
}

TEST(Pictures, TheArrowPointsDownInBlackOnGrey) {
    const Picture p = MakePicture(IDB_DOWN_ARROW);
    ASSERT_EQ(p.width, 12);
    ASSERT_EQ(p.height, 16);
    std::vector<int> widths; // black pixels in each row that has any
    for (int y = 0; y < p.height; ++y) {
        int black = 0;
        for (int x = 0; x < p.width; ++x) {
            // Only black and silver are allowed, so any other colour anywhere fails the test.
            EXPECT_TRUE(p.At(x, y) == kBlack || p.At(x, y) == kSilver);
            black += p.At(x, y) == kBlack;
        }
        if (black > 0)
            widths.push_back(black);
    }
    // Fewer than four inked rows could not hold both a shaft and a narrowing head.
    ASSERT_GE(widths.size(), 4u);
    // A shaft of even width, then a head that narrows to its point at the bottom.
    const auto head = std::max_element(widths.begin(), widths.end());
    EXPECT_TRUE(std::all_of(widths.begin(), head, [&](int w) { return w == widths.front(); }));
    EXPECT_TRUE(std::is_sorted(head, widths.end(), std::greater<int>()));
    EXPECT_GT(*head, widths.front());
    EXPECT_LE(widths.back(), widths.front());
}

TEST(Pictures, TheStatusIconsComeAtBothSizesWithTransparentCorners) {
    for (int resource : {IDI_STATUS_WARNING, IDI_STATUS_DOWN})
        for (int size : {16, 32}) {
            SCOPED_TRACE(testing::Message() << resource << " at " << size);
            const Picture p = MakePicture(resource, size);
            ASSERT_EQ(p.width, size);
            ASSERT_EQ(p.height, size);
            EXPECT_EQ(p.At(0, 0), -1);
            EXPECT_EQ(p.At(size - 1, size - 1), -1);
            EXPECT_NE(p.At(size / 2, size / 2), -1);
        }
}

TEST(Pictures, TheTrapIndicatorsAreDiscsWithABlackRimOnGrey) {
    struct Case {
        int resource, width, height;
        int8_t colour;
    } cases[] = {{IDB_NO_TRAP, 16, 16, kGreen}, {IDB_TRAP, 16, 21, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        const Picture p = MakePicture(c.resource);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        EXPECT_EQ(p.At(0, 0), kSilver);
        EXPECT_EQ(p.At(c.width - 1, c.height - 1), kSilver);
        EXPECT_EQ(p.At(c.width / 2, c.height / 2), c.colour);
        // Across the middle, and down the centre: grey, the rim, the disc, the rim, grey.
        for (bool across : {true, false}) {
            const int length = across ? c.width : c.height;
            std::vector<int8_t> line;
            for (int i = 0; i < length; ++i) {
                const int8_t pixel = across ? p.At(i, c.height / 2) : p.At(c.width / 2, i);
                if (line.empty() || line.back() != pixel)
                    line.push_back(pixel);
            }
            EXPECT_EQ(line, (std::vector<int8_t>{kSilver, kBlack, c.colour, kBlack, kSilver}));
        }
        // The rim closes all round: every disc pixel's neighbours are disc or rim.
        for (int y = 1; y + 1 < c.height; ++y) {
            for (int x = 1; x + 1 < c.width; ++x) {
                if (p.At(x, y) != c.colour) {
                    continue;
                }
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    EXPECT_NE(p.At(x + dx, y + dy), kSilver) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
} // namespace nelumo::ui
