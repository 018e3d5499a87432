#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nelumo::text {

// Text a switch reports (its name, its location) is whatever bytes it sent. Where it is shown
// or exported it must be valid UTF-8, or a scrape or a JSON document fails as a whole, and
// on a terminal it must not carry control sequences.

// The text with every byte that does not start a well-formed UTF-8 sequence (a stray
// continuation byte, a truncated, overlong or surrogate sequence, a code point past
// U+10FFFF) replaced by U+FFFD, one replacement per such byte.
std::string ValidUtf8(std::string_view bytes);

// As ValidUtf8, and the control characters (U+0000 to U+001F, U+007F to U+009F) replaced
// by U+FFFD as well: text that can be printed on a terminal.
std::string PrintableUtf8(std::string_view bytes);

// The number of code points in valid UTF-8 text: the columns it takes on a terminal, for
// the scripts whose characters are one column wide.
size_t CodePointCount(std::string_view utf8);

} // namespace nelumo::text
