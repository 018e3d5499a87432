/*
 * Checks the text helpers against fixed inputs. ValidUtf8 replaces each byte it rejects with its
 * own copy of kFffd, and PrintableUtf8 does the same and also replaces control bytes.
 * CodePointCount counts code points. Excerpt quotes at most a given number of units from the start
 * or the end, escapes what it cannot show, and marks a cut with the ellipsis.
 */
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

// One for one: each rejected byte gets its own kFffd, so the overlong three-byte case expects
// three of them, and a three-byte sequence cut after two bytes expects two.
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
    // Both functions run on the same input, so a case shows where they differ: ValidUtf8 keeps
    // controls, tab and newline, which only PrintableUtf8 replaces.
    for (const Case& c : cases) {
        EXPECT_EQ(ValidUtf8(c.bytes), c.valid) << c.what;
        EXPECT_EQ(PrintableUtf8(c.bytes), c.printable) << c.what;
    }
}

TEST(Utf8, CodePointsAreCounted) {
    EXPECT_EQ(CodePointCount(""), 0u);
    EXPECT_EQ(CodePointCount("abc"), 3u);
    // Two two-byte sequences, t, a space and one four-byte sequence make five code points from ten
    // bytes.
    EXPECT_EQ(CodePointCount("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"), 5u);
    // The stray byte becomes one kFffd, which counts as a single code point, so C, a, f and it
    // make 4.
    EXPECT_EQ(CodePointCount(ValidUtf8("Caf\xE9")), 4u);
}

// A quotation of any text in a message is short and printable, and says where it was cut.
TEST(Utf8, ExcerptsAreShortPrintableAndMarkTheirCut) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const struct {
        std::string bytes;
        size_t units;
        ExcerptFrom from;
        std::string excerpt;
    } cases[] = {
        {"rack 6", 40, ExcerptFrom::Start, "rack 6"},
        {"", 40, ExcerptFrom::End, ""},
        {"abcdef", 4, ExcerptFrom::Start, "abcd" + ellipsis},
        {"abcdef", 4, ExcerptFrom::End, ellipsis + "cdef"},
        {"abcd", 4, ExcerptFrom::End, "abcd"},
        // Controls and stray bytes are escaped, each one unit; code points stay whole.
        {std::string("a\0b\x1B[2J\x7F", 8), 40, ExcerptFrom::Start, "a\\x00b\\x1B[2J\\x7F"},
        {"caf\xE9 \xC2\x9B", 40, ExcerptFrom::Start, "caf\\xE9 \\u009B"},
        {"\xC3\xA9t\xC3\xA9\xF0\x9F\x98\x80", 3, ExcerptFrom::Start,
         "\xC3\xA9t\xC3\xA9" + ellipsis},
        {"x\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 2, ExcerptFrom::End,
         ellipsis + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // Cut inside a code point: its continuation bytes are not shown as stray ones.
        {"\xF0\x9F\x98\x80" + std::string(3, 'z'), 1, ExcerptFrom::End, ellipsis + "z"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1, ExcerptFrom::End, ellipsis + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // The raw input is printed on failure to tell the cases apart.
        EXPECT_EQ(Excerpt(c.bytes, c.units, c.from), c.excerpt) << c.bytes;
    }
    // Four megabytes of anything give a quotation of a few hundred bytes at most.
    const std::string large(4 * 1024 * 1024, '\x1B');
    for (const ExcerptFrom from : {ExcerptFrom::Start, ExcerptFrom::End}) {
        // Every input byte is ESC, escaped as the four characters \x1B, so a full excerpt is
        // kExcerptUnits such escapes plus the cut mark, whatever the input's length.
        const std::string excerpt = Excerpt(large, kExcerptUnits, from);
        EXPECT_EQ(excerpt.size(), 4 * kExcerptUnits + ellipsis.size());
        // ValidUtf8 returning its input unchanged shows that the excerpt is already valid UTF-8.
        EXPECT_EQ(ValidUtf8(excerpt), excerpt);
    }
}

} // namespace
} // namespace nelumo::text
