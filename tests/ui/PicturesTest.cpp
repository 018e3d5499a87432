#include "ui/Pictures.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

namespace nelumo::ui {
namespace {

constexpr int8_t kBlack = 0, kGreen = 2, kSilver = 7, kRed = 9;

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
