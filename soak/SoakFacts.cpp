/*
 * Keeps facts in the order they are added and echoes each to standard output at once. Write then
 * puts all of them into a file as key=value lines. Note prints free-text progress lines.
 */
#include "SoakFacts.h"

#include <cstdio>
#include <fstream>

namespace nelumo::soak {

void SoakFacts::Add(const std::string& key, const std::string& value) {
    facts_.emplace_back(key, value);
    std::printf("  %s=%s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

void SoakFacts::Add(const std::string& key, double value) {
    char text[32];
    // One decimal only: for example, 2.345 is written as "2.3".
    std::snprintf(text, sizeof text, "%.1f", value);
    Add(key, std::string(text));
}

bool SoakFacts::Write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& [key, value] : facts_)
        out << key << '=' << value << '\n';
    // The file is truncated first. A failed open or write leaves the stream bad, so this returns
    // false.
    return bool(out.flush());
}

void Note(double seconds, const std::string& text) {
    std::printf("[%7.1f s] %s\n", seconds, text.c_str());
    std::fflush(stdout);
}

} // namespace nelumo::soak
