/*
 * Splits text a person wrote into numbered entries, and gathers the complaints about bad lines
 * into one message. Full text is kept for the first kMaxTold complaints; the rest are only
 * counted.
 */
#include "text/ListLines.h"

#include <algorithm>

namespace nelumo::text {

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    // The last non-blank cannot be missing once a first was found. For example, "  ab \r" gives
    // first 2 and last 3, so the result is "ab".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void ForEachListLine(std::string_view text,
                     const std::function<void(int number, std::string_view line)>& step) {
    size_t start = 0;
    // Numbers still advance over skipped lines. Text ending in "\n" yields no extra line, because
    // start then equals size.
    for (int number = 1; start < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string_view entry = Trimmed(line.substr(0, line.find('#')));
        if (!entry.empty()) {
            step(number, entry);
        }
    }
}

void BadLines::Add(int number, const std::string& problem) {
    // Every bad line is counted, but only the first ten add text.
    if (count_++ < kMaxTold) {
        text_ +=
            (text_.empty() ? "" : "\n") + name_ + ":" + std::to_string(number) + ": " + problem;
    }
}

std::string BadLines::Text(std::string_view moreWords) const {
    if (count_ <= kMaxTold) {
        return text_;
    }
    // For example, 13 bad lines give the ten told lines, then "NAME: 3 more …".
    return text_ + "\n" + name_ + ": " + std::to_string(count_ - kMaxTold) + " more " +
           std::string(moreWords);
}

} // namespace nelumo::text
