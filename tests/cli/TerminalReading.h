#pragma once
// Reading what a program wrote to a pseudo terminal, from its master side.

#include <unistd.h>

#include <string>

namespace nelumo::test {

// Reads from the pseudo terminal's master side until the text has arrived (or the side
// closed); what was read.
inline std::string ReadUntil(int master, const std::string& text) {
    std::string got;
    char c;
    while (got.find(text) == std::string::npos && ::read(master, &c, 1) == 1) {
        got += c;
    }
    return got;
}

} // namespace nelumo::test
