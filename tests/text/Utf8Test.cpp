#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo::text {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
    const char* what;
    std::string bytes;
    std::string valid;     // ValidUtf8
    std::string printable; // PrintableUtf8
};

TEST(Utf8, InvalidBytesAndControlsAreReplacedOneForOne) {
    const Case cases[] = {
        {"plain", "Core-Switch 3", "Core-Switch 3", "Core-Switch 3"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"Latin-1 byte", "Caf\xE9", "Caf" + kFffd, "Caf" + kFffd},
        {"stray continuation", "a\x80z", "a" + kFffd + "z", "a" + kFffd + "z"},
        {"truncated at the end", "a\xE2\x82", "a" + kFffd + kFffd, "a" + kFffd + kFffd},
        {"truncated before ASCII", "\xE2\x82z", kFffd + kFffd + "z", kFffd + kFffd + "z"},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd, kFffd + kFffd},
        {"overlong three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd, kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd, kFffd + kFffd + kFffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd,
         kFffd + kFffd + kFffd + kFffd},
        {"terminal escape", "a\x1B]0;x\x07z", "a\x1B]0;x\x07z", "a" + kFffd + "]0;x" + kFffd + "z"},
        {"NUL, DEL and C1", std::string("a\0b\x7F\xC2\x9B", 6), std::string("a\0b\x7F\xC2\x9B", 6),
         "a" + kFffd + "b" + kFffd + kFffd},
        {"tab and newline", "a\tb\nc", "a\tb\nc", "a" + kFffd + "b" + kFffd + "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidUtf8(c.bytes), c.valid) << c.what;
        EXPECT_EQ(PrintableUtf8(c.bytes), c.printable) << c.what;
    }
}

TEST(Utf8, CodePointsAreCounted) {
    EXPECT_EQ(CodePointCount(""), 0u);
    EXPECT_EQ(CodePointCount("abc"), 3u);
    EXPECT_EQ(CodePointCount("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"), 5u);
    EXPECT_EQ(CodePointCount(ValidUtf8("Caf\xE9")), 4u);
}

} // namespace
} // namespace nelumo::text
