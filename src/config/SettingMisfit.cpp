/*
 * Finds the first changed configuration setting that the target switch would not take as typed.
 * Each setting is compared with the form the dialog first showed, and only changed ones are
 * examined. Each is checked first against what the target's request can carry, then, for the two
 * text settings, against a byte limit and for control bytes. The table's order decides which
 * misfit is reported when several apply.
 */
#include "config/SettingMisfit.h"

#include "protocol/AttributeCodec.h"
#include "protocol/Attributes.h"
#include "protocol/FieldLimits.h"

#include <string_view>

namespace nelumo {
namespace {

// Length is tested before content, so a text that is both too long and holds a control byte is
// reported as TooLong. For example, "ab\tc" gives ControlByte at offset 2 with byte 0x09. Bytes
// 0x80 and above pass.
std::optional<SettingMisfit> TextMisfit(SettingField field, std::string_view text, size_t limit) {
    if (text.size() > limit) {
        return SettingMisfit{field, SettingMisfit::Kind::TooLong, limit, text.size(), 0, 0};
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return SettingMisfit{field, SettingMisfit::Kind::ControlByte, 0, 0, i, byte};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SettingMisfit> FindSettingMisfit(const ConfigurationForm& form,
                                               const ConfigurationForm& shown,
                                               const DeviceEntry& target) {
    // With DHCP on, the three addresses count as unchanged, so neither their carriage nor their
    // values are examined.
    const bool dhcpOn = form.enableChecked;
    // Rows follow SettingField order. DHCP counts as changed when either radio differs from what
    // was shown.
    const struct {
        SettingField field;
        uint16_t type;
        bool changed;
    } settings[] = {
        {SettingField::SystemName, ATTR_SYSTEM_NAME, form.systemName != shown.systemName},
        {SettingField::Location, ATTR_LOCATION, form.location != shown.location},
        {SettingField::IpAddress, ATTR_IP_ADDRESS, !dhcpOn && form.ip != shown.ip},
        {SettingField::SubnetMask, ATTR_SUBNET_MASK, !dhcpOn && form.mask != shown.mask},
        {SettingField::Gateway, ATTR_GATEWAY, !dhcpOn && form.gateway != shown.gateway},
        {SettingField::TrapIp, ATTR_TRAP_IP, form.trap != shown.trap},
        {SettingField::Dhcp, ATTR_DHCP,
         form.enableChecked != shown.enableChecked || form.disableChecked != shown.disableChecked},
    };
    for (const auto& setting : settings) {
        if (!setting.changed) {
            continue;
        }
        // A changed setting that the target's request cannot carry ends the scan at once, before
        // later settings are looked at.
        if (!RequestCarries(target, setting.type)) {
            return SettingMisfit{setting.field, SettingMisfit::Kind::NotTaken, 0, 0, 0, 0};
        }
        std::optional<SettingMisfit> misfit;
        // Only the two text settings have content checks; addresses and DHCP pass once they are
        // carried.
        if (setting.field == SettingField::SystemName) {
            misfit = TextMisfit(setting.field, form.systemName, kMaxSystemNameBytes);
        } else if (setting.field == SettingField::Location) {
            misfit = TextMisfit(setting.field, form.location, kMaxLocationBytes);
        }
        if (misfit) {
            return misfit;
        }
    }
    return std::nullopt;
}

} // namespace nelumo
