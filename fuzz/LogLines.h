#pragma once

// What the event log holds after any input: whole lines, each ended by CR LF, with no other
// control byte (0x00 to 0x1F, 0x7F) anywhere in them, so that no text from the wire can end
// a line early, start one of its own or hide part of one.
#include "Require.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace nelumo::fuzz {

// The bytes of a file from offset on; nothing when there is no file.
NELUMO_FUZZ_CHECK inline std::string ReadFrom(const std::string& path, size_t offset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    in.seekg(static_cast<std::streamoff>(offset));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many lines the bytes hold; ends the run when they are anything but whole lines ended by
// CR LF and free of other control bytes.
NELUMO_FUZZ_CHECK inline size_t CheckLogLines(std::string_view bytes) {
    size_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            Require(i + 1 < bytes.size() && bytes[i + 1] == '\n',
                    "a CR in the log is the end of a line, followed by its LF");
            ++lines;
            ++i;
            continue;
        }
        Require(c >= 0x20 && c != 0x7F, "a log line holds no control byte but its CR LF");
    }
    Require(bytes.empty() || bytes.back() == '\n', "the log ends with a whole line");
    return lines;
}

// An event text as a log line shows it: each control byte as \x and two small hex digits.
NELUMO_FUZZ_CHECK inline std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += "0123456789abcdef"[byte >> 4];
            out += "0123456789abcdef"[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace nelumo::fuzz
