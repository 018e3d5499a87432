#include "config/GroupInterval.h"

#include "settings/EcfFile.h"

namespace nelumo {

std::optional<Refusal> CheckGroupInterval(const std::string& text, int32_t& value) {
    switch (CheckGroupIntervalText(text.substr(0, kGroupIntervalReadLength), value)) {
    case GroupIntervalCheck::NotDigits:
        return Refusal{kGroupIntervalDigitsMessage};
    case GroupIntervalCheck::OutOfRange:
        return Refusal{kGroupIntervalRangeMessage};
    case GroupIntervalCheck::Valid:
        break;
    }
    return std::nullopt;
}

std::vector<std::string> StoreGroupInterval(const std::string& cfgFolder, const std::string& text,
                                            int32_t value, EcfSettings& settings) {
    const EcfSaveResult saved = SaveGroupInterval(cfgFolder, text, value != 0 ? '1' : '0');
    settings.multicast_timer = value;
    settings.multicast_timer_flag = value != 0 ? 1 : 0;
    settings.multicast_interface_on_off = EcfSettings::kFeatureOn;
    return EcfSaveMessages(saved);
}

} // namespace nelumo
