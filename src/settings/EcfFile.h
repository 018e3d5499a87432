#pragma once

#include "platform/MessageBoxes.h"
#include "settings/EcfSettings.h"

#include <string>
#include <string_view>

namespace nelumo {

inline constexpr const char* kEcfFileName = "define.ecf";
// Files over this size are refused by the checksum step and never written.
inline constexpr size_t kEcfSizeLimit = 1024;

// Reads cfgFolder/define.ecf into settings. On a missing, unreadable, over-long or
// corrupt file it shows "Define.ecf checksum error." and returns -1 with settings
// untouched; else returns 0.
int LoadSettings(const std::string& cfgFolder, EcfSettings& settings, MessageBoxes& boxes);

// Rewrites the group-interval entries (flag, length digit, interval) of define.ecf and
// gives it a fresh trailer. valueText is the interval as typed (digits, at most 4),
// flagChar '1' when it is nonzero. The new file replaces the old one whole or not at
// all. Returns true when the file was replaced.
bool SaveGroupInterval(const std::string& cfgFolder, std::string_view valueText, char flagChar,
                       MessageBoxes& boxes);

// Appends the two checksum trailer bytes to the file at path as it now stands.
// Returns true when they were written.
bool AppendChecksum(const std::string& path, MessageBoxes& boxes);

} // namespace nelumo
