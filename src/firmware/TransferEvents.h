#pragma once

#include "platform/Notices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nelumo {

// How far a transfer got: the firmware bytes sent and the file's size; complete once the final
// block went out.
struct TransferProgress {
    uint32_t sent = 0;
    uint32_t total = 0;
    bool complete = false;
    bool operator==(const TransferProgress&) const = default;
};

// The Upgrade State box's text for a progress: "Upgrading...%ld/%ld bytes", or
// "Complete...%ld/%ld bytes" for the final block.
std::string ProgressText(const TransferProgress& progress);

// What the transfer engine reports to the upgrade run that owns it. The engine runs on a thread
// of its own: each call hands its news over and returns at once; none waits for the window or
// the operator.
class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    // A block went out.
    virtual void ShowProgress(const TransferProgress& progress) = 0;
    // Any other text of the Upgrade State box ("Device not found", a give-up).
    virtual void SetUpgradeState(std::string_view text) = 0;
    // A box for the operator; the transfer goes on meanwhile.
    virtual void Tell(Notice notice) = 0;
    // A firmware line of the event log.
    virtual void LogUpgradeEvent(std::string_view text) = 0;
    // The switch refused the image with an ERROR packet and this text; the transfer hears
    // nothing more. The window tells the operator and, once the box is closed, ends.
    virtual void SwitchRefused(std::string text) = 0;
    // The switch acknowledged the last block and the pause after it is over: the result check
    // starts and the window ends.
    virtual void Finished() = 0;
};

} // namespace nelumo
