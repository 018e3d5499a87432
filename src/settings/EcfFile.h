#pragma once

#include "settings/EcfSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo {

inline constexpr const char* kEcfFileName = "define.ecf";
// Files over this size are refused by the checksum step and never written.
inline constexpr size_t kEcfSizeLimit = 1024;

// What the start-up reading shows when it fails (error icon).
inline constexpr const char* kEcfChecksumErrorMessage = "Define.ecf checksum error.";
inline constexpr const char* kEcfChecksumErrorCaption = "file error";

// Reads cfgFolder/define.ecf into settings. Returns 0, or -1 with settings untouched when
// the file is missing, unreadable, over-long or corrupt; the caller then shows
// kEcfChecksumErrorMessage.
int LoadSettings(const std::string& cfgFolder, EcfSettings& settings);

// How a group interval save failed.
enum class EcfSaveError {
    None,
    OpenFailed,   // define.ecf could not be read
    FormatError,  // the group-interval entries are not where they belong
    TooLarge,     // the new file would be longer than the start-up reading takes
    CreateFailed, // the new file could not be written
};

struct EcfSaveResult {
    bool checksumWarning = false; // the old file's checksum was wrong; it was rewritten anyway
    EcfSaveError error = EcfSaveError::None;
    bool Saved() const { return error == EcfSaveError::None; }
};

// Rewrites the group-interval entries (flag, length digit, interval) of define.ecf and
// gives it a fresh trailer. valueText is the interval as typed (digits, at most 4),
// flagChar '1' when it is nonzero. The new file replaces the old one whole or not at all;
// nothing is created where no define.ecf exists.
EcfSaveResult SaveGroupInterval(const std::string& cfgFolder, std::string_view valueText,
                                char flagChar);

// The texts of the boxes (program title, warning icon) that report a save, in order.
std::vector<std::string> EcfSaveMessages(const EcfSaveResult& result);

// Appends the two checksum trailer bytes to a scrambled text. False, with the text left
// as it was, when the text is over kEcfSizeLimit.
bool AppendChecksum(std::vector<uint8_t>& image);

} // namespace nelumo
