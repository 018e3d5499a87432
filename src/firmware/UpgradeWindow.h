#pragma once

#include "platform/MessageBoxes.h"

#include <cstdint>
#include <string_view>

namespace nelumo {

// What the transfer engine needs of the Firmware Upgrade window that owns it.
class UpgradeWindow {
public:
    virtual ~UpgradeWindow() = default;
    // Sets the text of the Upgrade State box.
    virtual void SetUpgradeState(std::string_view text) = 0;
    // Shows a modal message box and returns once the operator confirmed it. Timer ticks and
    // datagrams may reach the engine while it is open.
    virtual void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // Appends a firmware line with this text to the event log.
    virtual void LogUpgradeEvent(std::string_view text) = 0;
    // Ends the window with a result.
    virtual void EndDialog(int result) = 0;
    // Starts the result check that waits for the switch to come back.
    virtual void StartResultCheck() = 0;
    // The fourth 32-bit capability word of the target switch's record, as it is now.
    virtual uint32_t TargetCapabilityWord3() const = 0;
};

} // namespace nelumo
