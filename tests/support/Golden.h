#pragma once

// Output compared with a golden file of tests/data. On a mismatch the message says where the
// two first differ (offset, and line and column for text), with a short excerpt of each
// around it, instead of both whole.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

namespace detail {

// Bytes as one line: printable characters as they are, others escaped.
inline std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    return out;
}

// The bytes around an offset, and how wide the excerpt is up to that offset.
struct Excerpt {
    std::string text;
    size_t upTo = 0;
};
inline Excerpt ExcerptAround(std::string_view bytes, size_t at) {
    constexpr size_t kBefore = 24;
    constexpr size_t kAfter = 40;
    // at is within bytes: the first offset where they differ, at most the shorter one's end.
    const size_t from = at > kBefore ? at - kBefore : 0;
    const size_t to = std::min(bytes.size(), at + kAfter);
    Excerpt excerpt;
    excerpt.text = (from > 0 ? "..." : "") + Escaped(bytes.substr(from, at - from));
    excerpt.upTo = excerpt.text.size();
    excerpt.text += Escaped(bytes.substr(at, to - at));
    if (to < bytes.size()) {
        excerpt.text += "...";
    }
    return excerpt;
}

inline ::testing::AssertionResult SameBytes(std::string_view got, std::string_view golden,
                                            const std::string& name) {
    if (got == golden) {
        return ::testing::AssertionSuccess();
    }
    const auto differ = std::mismatch(got.begin(), got.end(), golden.begin(), golden.end());
    const auto at = size_t(differ.first - got.begin());
    const std::string_view before = golden.substr(0, at);
    const size_t line = size_t(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    const size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    const Excerpt excerpt = ExcerptAround(got, at);
    return ::testing::AssertionFailure()
           << "differs from " << name << " at offset " << at << " (line " << line << ", column "
           << column << "); got " << got.size() << " bytes, the golden file has " << golden.size()
           << "\n  golden: " << ExcerptAround(golden, at).text << "\n  got:    " << excerpt.text
           << "\n          " << std::string(excerpt.upTo, ' ') << "^";
}

} // namespace detail

// Whether got is, byte for byte, the golden file tests/data/<name>:
//   EXPECT_TRUE(test::SameAsGolden(out, "cli/show.json"));
// With NELUMO_UPDATE_GOLDEN=1 in the environment the golden file is written instead, for a
// change of output that is meant: review the files' diff before committing them.
inline ::testing::AssertionResult SameAsGolden(std::string_view got, const std::string& name) {
    const std::string path = TestData(name);
    if (const char* update = std::getenv("NELUMO_UPDATE_GOLDEN"); update && *update == '1') {
        WriteBytes(path, std::vector<uint8_t>(got.begin(), got.end()));
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::is_regular_file(path)) {
        return ::testing::AssertionFailure() << "no golden file " << path;
    }
    const std::vector<uint8_t> golden = ReadBytes(path);
    return detail::SameBytes(
        got, std::string_view(reinterpret_cast<const char*>(golden.data()), golden.size()), name);
}
inline ::testing::AssertionResult SameAsGolden(const std::vector<uint8_t>& got,
                                               const std::string& name) {
    return SameAsGolden(std::string_view(reinterpret_cast<const char*>(got.data()), got.size()),
                        name);
}

} // namespace nelumo::test
