// The settings a switch cannot take as they are: refused before a request is sent, since the
// request would leave them out or cut them short and still be confirmed.
#include "config/SettingMisfit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nelumo {
namespace {

using Kind = SettingMisfit::Kind;

// A switch with DHCP off, as the Configuration setting form shows it.
ConfigurationForm Shown() {
    // The baseline form: each case changes a copy of it and compares that copy with a fresh
    // Shown(), so FindSettingMisfit sees only the case's change.
    ConfigurationForm form;
    form.systemName = "core-a";
    form.location = "rack 1";
    form.ip = 0xC633640B;
    form.mask = 0xFFFFFF00;
    form.gateway = 0xC6336401;
    form.trap = 0xC6336401;
    // disableChecked alone set is the DHCP-off state; the DHCP cases flip both boxes.
    form.disableChecked = true;
    return form;
}

// The ten low bits set; each case clears one bit to make a switch that lacks one setting.
constexpr uint32_t kEverySetting = 0x3FF;
// Clears bit 2 (value 4), giving 0x3FB, the mask the location cases use for a switch that takes no
// location.
constexpr uint32_t kNoLocation = kEverySetting & ~(uint32_t{1} << (3 - 1));

// In the expected SettingMisfit, TooLong cases fill the third and fourth values with the limit and
// the byte length. ControlByte cases fill the fifth and sixth with the byte's position and value,
// e.g. 2 and 0x00 for "ab\0cd".
TEST(SettingMisfit, ChangedSettingsTheSwitchCannotTakeAreFound) {
    const struct {
        const char* what;
        uint32_t capabilities;
        std::function<void(ConfigurationForm&)> change;
        std::optional<SettingMisfit> misfit;
    } cases[] = {
        {"nothing changed", kEverySetting, [](ConfigurationForm&) {}, std::nullopt},
        {"every text at its limit", kEverySetting,
         [](ConfigurationForm& f) {
             // 20 bytes for the system name and 26 for the location are the longest accepted; one
             // byte more gives TooLong.
             f.systemName = std::string(20, 'n');
             f.location = std::string(26, 'l');
         },
         std::nullopt},
        {"a system name of 21 bytes", kEverySetting,
         [](ConfigurationForm& f) { f.systemName = std::string(21, 'n'); },
         SettingMisfit{SettingField::SystemName, Kind::TooLong, 20, 21, 0, 0}},
        // Bytes, not characters: ten two-byte letters and one more.
        {"a system name of 11 letters in 22 bytes", kEverySetting,
         [](ConfigurationForm& f) {
             // Eleven two-byte sequences make 22 bytes, so the 20-byte limit counts bytes and the
             // misfit reports 22, not 11.
             f.systemName = "";
             for (int i = 0; i < 11; ++i) {
                 f.systemName += "\xC3\xA9";
             }
         },
         SettingMisfit{SettingField::SystemName, Kind::TooLong, 20, 22, 0, 0}},
        {"a location of 40 bytes", kEverySetting,
         [](ConfigurationForm& f) { f.location = std::string(40, 'l'); },
         SettingMisfit{SettingField::Location, Kind::TooLong, 26, 40, 0, 0}},
        {"a NUL in the system name", kEverySetting,
         [](ConfigurationForm& f) { f.systemName = std::string("ab\0cd", 5); },
         SettingMisfit{SettingField::SystemName, Kind::ControlByte, 0, 0, 2, 0x00}},
        {"an escape in the location", kEverySetting,
         [](ConfigurationForm& f) { f.location = "rack\x1B[2J"; },
         SettingMisfit{SettingField::Location, Kind::ControlByte, 0, 0, 4, 0x1B}},
        {"a DEL in the location", kEverySetting, [](ConfigurationForm& f) { f.location = "\x7F"; },
         SettingMisfit{SettingField::Location, Kind::ControlByte, 0, 0, 0, 0x7F}},
        {"a location the switch does not take", kNoLocation,
         [](ConfigurationForm& f) { f.location = "rack 2"; },
         SettingMisfit{SettingField::Location, Kind::NotTaken, 0, 0, 0, 0}},
        // Not taken comes before too long.
        {"a long location the switch does not take", kNoLocation,
         [](ConfigurationForm& f) { f.location = std::string(40, 'l'); },
         SettingMisfit{SettingField::Location, Kind::NotTaken, 0, 0, 0, 0}},
        {"the location it holds, to a switch that does not take one", kNoLocation,
         [](ConfigurationForm& f) { f.systemName = "core-b"; }, std::nullopt},
        {"an address the switch does not take", kEverySetting & ~0x8u,
         [](ConfigurationForm& f) { f.ip = 0xC633640C; },
         SettingMisfit{SettingField::IpAddress, Kind::NotTaken, 0, 0, 0, 0}},
        {"a trap receiver the switch does not take", kEverySetting & ~0x40u,
         [](ConfigurationForm& f) { f.trap = 0; },
         SettingMisfit{SettingField::TrapIp, Kind::NotTaken, 0, 0, 0, 0}},
        {"DHCP turned on to a switch that does not take it", kEverySetting & ~0x200u,
         [](ConfigurationForm& f) {
             // Both boxes change together, as turning DHCP on in the form would leave them.
             f.enableChecked = true;
             f.disableChecked = false;
         },
         SettingMisfit{SettingField::Dhcp, Kind::NotTaken, 0, 0, 0, 0}},
        // With DHCP on the request carries no address of the form: no mask is looked at.
        {"a mask with DHCP on", kEverySetting & ~0x10u,
         [](ConfigurationForm& f) {
             // The mask bit is cleared in this case's mask and the mask is zeroed, yet no misfit
             // is found: with DHCP on the mask is not judged.
             f.enableChecked = true;
             f.disableChecked = false;
             f.mask = 0;
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Value-initialized so that only capabilities[0] differs between cases.
        DeviceEntry target{};
        target.capabilities[0] = c.capabilities;
        ConfigurationForm form = Shown();
        c.change(form);
        // The case's text is streamed into any failure message, naming the row.
        EXPECT_EQ(FindSettingMisfit(form, Shown(), target), c.misfit) << c.what;
    }
}

} // namespace
} // namespace nelumo
