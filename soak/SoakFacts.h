#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nelumo::soak {

// What the soak measured, as "key=value" lines for scripts/soak to judge, in the order
// they were noted. Notes (free text for a person) go to standard output only.
class SoakFacts {
public:
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, long value) { Add(key, std::to_string(value)); }
    void Add(const std::string& key, double value);
    // Writes every fact to path; false when the file could not be written.
    bool Write(const std::string& path) const;

private:
    std::vector<std::pair<std::string, std::string>> facts_;
};

// Prints one line to standard output at once, prefixed with the soak's elapsed time.
void Note(double seconds, const std::string& text);

} // namespace nelumo::soak
