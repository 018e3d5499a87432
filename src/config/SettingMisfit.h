#pragma once

#include "config/ConfigurationSetting.h"
#include "protocol/DeviceEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace nelumo {

// The settings of a configuration request, in the order they are checked.
enum class SettingField { SystemName, Location, IpAddress, SubnetMask, Gateway, TrapIp, Dhcp };

// A changed setting the switch cannot take as it is. A request would leave it out or cut it
// short and still be confirmed, so it is refused before anything is sent.
struct SettingMisfit {
    enum class Kind {
        NotTaken,    // the switch's capability mask leaves the setting out of a request
        TooLong,     // longer than its record field: limit and length in bytes
        ControlByte, // a byte below 0x20 or 0x7F: which (offset from 0) and its value
    };
    SettingField field = SettingField::SystemName;
    Kind kind = Kind::NotTaken;
    size_t limit = 0;
    size_t length = 0;
    size_t offset = 0;
    uint8_t byte = 0;
    bool operator==(const SettingMisfit&) const = default;
};

// The first setting of form that differs from shown (the form OpenConfiguration made of the
// switch's entry) and that the switch cannot take. A setting left as shown is the switch's
// own and is not looked at. The addresses a request turning DHCP on sends as 0.0.0.0 are
// not looked at either.
std::optional<SettingMisfit> FindSettingMisfit(const ConfigurationForm& form,
                                               const ConfigurationForm& shown,
                                               const DeviceEntry& target);

} // namespace nelumo
