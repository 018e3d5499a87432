#pragma once

#include "config/ConfigurationSetting.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "settings/EcfFile.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nelumo {

// The dialog's field takes at most this many characters, and at most this many are read.
inline constexpr size_t kGroupIntervalFieldLength = 4;
inline constexpr size_t kGroupIntervalReadLength = 10;

// The Group Interval dialog's checks: digits only, then 0 or 120 to 1225; the value.
Expected<int32_t, CheckId> CheckGroupInterval(const std::string& text);

// Stores an accepted interval: define.ecf is rewritten, and the settings in memory follow
// the new interval even when the file could not be written (the keeper uses it until the
// program ends). Returns how the file took it (EcfSaveMessages has its words).
EcfSaveResult StoreGroupInterval(const std::string& cfgFolder, const std::string& text,
                                 int32_t value, EcfSettings& settings);

} // namespace nelumo
