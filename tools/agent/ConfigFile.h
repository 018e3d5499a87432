#pragma once

#include "SwitchConfig.h"

#include <string>
#include <string_view>
#include <vector>

namespace nelumo::agent {

// What a switch configuration text yields. Any error makes the whole text unusable; the
// messages read "line N: ...".
struct ConfigResult {
    std::vector<SwitchConfig> switches;
    std::vector<std::string> errors;
};

// Reads the agent's configuration text (tools/agent/README.md): "[switch]" sections of
// "key = value" lines, blank lines and lines starting with '#' ignored.
ConfigResult ParseConfig(std::string_view text);

} // namespace nelumo::agent
