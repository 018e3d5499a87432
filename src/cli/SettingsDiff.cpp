/*
 * Compares a switch's live settings with those in its backup and renders the differences as one
 * line. CompareSettings walks the text settings in a fixed order and then DHCP. DifferencesText
 * joins what it found, showing each live value before the saved one it would become.
 */
#include "cli/SettingsDiff.h"

#include "text/Utf8.h"

namespace nelumo::cli {

std::vector<SettingDifference> CompareSettings(const SwitchSettings& saved,
                                               const SwitchSettings& live) {
    // The leased settings are skipped only when both sides use DHCP; a switch moved between DHCP
    // and a fixed address is still compared on them.
    const bool leasedBoth = saved.dhcp && live.dhcp;
    const struct {
        const char* key;
        std::string SwitchSettings::*member;
        bool leased; // given by the DHCP server when DHCP is on
    } fields[] = {
        {"ip", &SwitchSettings::ip, true},
        {"mask", &SwitchSettings::mask, true},
        {"gateway", &SwitchSettings::gateway, true},
        {"trap_ip", &SwitchSettings::trapIp, false},
        {"system_name", &SwitchSettings::systemName, false},
        {"location", &SwitchSettings::location, false},
    };
    std::vector<SettingDifference> differences;
    for (const auto& field : fields) {
        if (field.leased && leasedBoth) {
            continue;
        }
        if (saved.*field.member != live.*field.member) {
            differences.push_back({field.key, saved.*field.member, live.*field.member});
        }
    }
    if (saved.dhcp != live.dhcp) {
        differences.push_back({"dhcp", saved.dhcp ? "on" : "off", live.dhcp ? "on" : "off"});
    }
    return differences;
}

std::string DifferencesText(const std::vector<SettingDifference>& differences) {
    std::string text;
    for (const SettingDifference& difference : differences) {
        const bool quoted = difference.key == "system_name" || difference.key == "location";
        // The two free-text settings are quoted and cut by text::Excerpt to 128, so a long name
        // cannot swamp the line; other values are shown as they are.
        const auto shown = [quoted](const std::string& value) {
            return quoted ? "\"" + text::Excerpt(value, 128) + "\"" : value;
        };
        text += (text.empty() ? "" : "; ") + difference.key + ": " + shown(difference.live) +
                " -> " + shown(difference.saved);
    }
    return text;
}

} // namespace nelumo::cli
