// Arbitrary bytes as a settings backup (set --from FILE): accepted or refused, never a crash.
// A refused backup gives an error and no switch; an accepted one is written back as a backup
// that reads as the same switches and is written the same way again.
#include "Require.h"

#include "cli/SettingsBackup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using nelumo::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const nelumo::cli::BackupOutcome outcome = nelumo::cli::ParseBackup(bytes);
    if (!outcome.ok()) {
        Require(outcome.switches.empty(), "a refused backup gives no switch");
        return 0;
    }
    for (const nelumo::cli::SwitchSettings& settings : outcome.switches) {
        Require(settings.mac.size() == 12 &&
                    settings.mac.find_first_not_of("0123456789abcdef") == std::string::npos,
                "an accepted MAC is 12 lowercase hex digits");
    }
    const std::string written = nelumo::cli::BackupJson(outcome.switches);
    const nelumo::cli::BackupOutcome again = nelumo::cli::ParseBackup(written);
    Require(again.ok(), "a backup written from an accepted one is accepted");
    Require(again.switches == outcome.switches, "it holds the same switches");
    Require(nelumo::cli::BackupJson(again.switches) == written, "it is written the same way");
    return 0;
}
