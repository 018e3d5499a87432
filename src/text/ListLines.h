#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nelumo::text {

// The lines of a list a person writes, one entry a line: each without what follows a "#" and
// without the blanks around it (a CR before the LF too); empty ones are left out. step gets
// the line's number, from 1, and what is left of it.
void ForEachListLine(std::string_view text,
                     const std::function<void(int number, std::string_view line)>& step);

// The text with the blanks (spaces, tabs, CR) at both ends left out.
std::string_view Trimmed(std::string_view text);

// The bad lines of such a list, for the one message that refuses it: "NAME:LINE: PROBLEM" a
// line, the first ten, then how many more there were.
class BadLines {
public:
    explicit BadLines(std::string name) : name_(std::move(name)) {}
    void Add(int number, const std::string& problem);
    bool Any() const { return count_ > 0; }
    // The message; moreWords ends the last line: "NAME: N more <moreWords>".
    std::string Text(std::string_view moreWords) const;

    static constexpr int kMaxTold = 10;

private:
    std::string name_;
    std::string text_;
    int count_ = 0;
};

} // namespace nelumo::text
