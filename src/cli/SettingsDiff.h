#pragma once

#include "cli/SettingsBackup.h"

#include <string>
#include <vector>

namespace nelumo::cli {

// One setting whose saved value is not the switch's.
struct SettingDifference {
    std::string key; // the backup's key: "system_name"
    std::string saved;
    std::string live;
    bool operator==(const SettingDifference&) const = default;
};

// The settings in which the switch differs from its backup, in the backup's order. A switch
// that takes its address by DHCP on both sides is not compared on the address, mask and
// gateway its server gave it.
std::vector<SettingDifference> CompareSettings(const SwitchSettings& saved,
                                               const SwitchSettings& live);

// "system_name: \"a\" -> \"b\"; dhcp: off -> on"
std::string DifferencesText(const std::vector<SettingDifference>& differences);

} // namespace nelumo::cli
