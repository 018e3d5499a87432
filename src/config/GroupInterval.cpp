/*
 * Turns a Group Interval text into a value and stores an accepted one in the settings file and in
 * the settings in memory.
 */
#include "config/GroupInterval.h"

#include "settings/EcfFile.h"

namespace nelumo {

Expected<int32_t, CheckId> CheckGroupInterval(const std::string& text) {
    int32_t value = 0;
    // Only the first kGroupIntervalReadLength characters are checked; anything after them is
    // ignored.
    switch (CheckGroupIntervalText(text.substr(0, kGroupIntervalReadLength), value)) {
    case GroupIntervalCheck::NotDigits:
        return Fail(CheckId::GroupIntervalNotDigits);
    case GroupIntervalCheck::OutOfRange:
        return Fail(CheckId::GroupIntervalOutOfRange);
    case GroupIntervalCheck::Valid:
        break;
    }
    return value;
}

EcfSaveResult StoreGroupInterval(const std::string& cfgFolder, const std::string& text,
                                 int32_t value, EcfSettings& settings) {
    // The flag follows the value: 0 stores '0' and turns the timer flag off, while 300 stores '1'
    // with flag 1 and timer 300.
    const EcfSaveResult saved = SaveGroupInterval(cfgFolder, text, value != 0 ? '1' : '0');
    settings.multicast_timer = value;
    settings.multicast_timer_flag = value != 0 ? 1 : 0;
    settings.multicast_interface_on_off = EcfSettings::kFeatureOn;
    return saved;
}

} // namespace nelumo
