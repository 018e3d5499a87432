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

// A short quotation of outside text for a message: at most maxUnits code points (or stray
// bytes) of it, from its start or its end, with "…" where the rest was left out. Control
// characters are written as \xHH (U+0080 to U+009F as \u00HH) and bytes that start no
// well-formed sequence as \xHH, so the quotation is printable UTF-8 of a bounded size,
// whatever the text is.
inline constexpr size_t kExcerptUnits = 40;
enum class ExcerptFrom { Start, End };
std::string Excerpt(std::string_view bytes, size_t maxUnits = kExcerptUnits,
                    ExcerptFrom from = ExcerptFrom::Start);
// The excerpt of its start between double quotes, as a message quotes outside text.
std::string QuotedExcerpt(std::string_view bytes);

// The text between the double quotes of a JSON string (and of a quoted logfmt value): bytes
// that start no well-formed sequence become U+FFFD; '"' and '\' get a backslash, newline,
// CR and tab their short escapes, and every other control character (C1 too, which a
// terminal may take for an escape sequence) is written \u00hh. One printable line, whatever
// the bytes.
std::string QuotableUtf8(std::string_view bytes);

// Whether the text holds a control byte (0x00 to 0x1F, 0x7F).
bool HasControlByte(std::string_view bytes);

// The number of code points in valid UTF-8 text: the columns it takes on a terminal, for
// the scripts whose characters are one column wide.
size_t CodePointCount(std::string_view utf8);

} // namespace nelumo::text
