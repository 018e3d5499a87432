#pragma once

#include <sstream>
#include <string>

namespace nelumo::test {

// The watcher's lines on standard error without their "time=… " fields, so that a test can
// compare them whole.
inline std::string WithoutLogTimes(const std::string& written) {
    std::istringstream lines(written);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("time=")) {
            const size_t blank = line.find(' ');
            line.erase(0, blank == std::string::npos ? line.size() : blank + 1);
        }
        out += line + "\n";
    }
    return out;
}

} // namespace nelumo::test
