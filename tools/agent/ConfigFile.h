#pragma once

#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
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

// Longest text of a configured TFTP error packet.
inline constexpr size_t kMaxTftpErrorText = 400;
// Longest restart after an upgrade, in seconds.
inline constexpr uint64_t kMaxRestartSeconds = 3600;

// Sets one key of a switch as a "key = value" line of the configuration text would. Returns
// false with the reason in error ("unknown key K" or "K: ..."); sw may then be half changed,
// so callers that must not see that work on a copy.
bool SetSwitchKey(std::string_view key, std::string_view value, SwitchConfig& sw,
                  std::string& error);

// Reads the agent's configuration text (tools/agent/README.md): "[switch]" sections of
// "key = value" lines, blank lines and lines starting with '#' ignored.
ConfigResult ParseConfig(std::string_view text);

} // namespace nelumo::agent
