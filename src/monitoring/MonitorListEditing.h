#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <optional>

namespace nelumo {

// headerTag of an entry typed in by hand, until the switch answers.
inline constexpr uint32_t kHandAddedHeaderTag = 25257376;

inline constexpr const char* kMonitorFullMessage = "Maximum of 256 devices reached.";
inline constexpr const char* kDeleteEntryQuestion = "Delete entry?";
inline constexpr const char* kWarningCaption = "Warning";

// The entry of a switch typed in by hand: only its address and the fixed tag, no row yet,
// no status image.
SwitchRecord HandAddedEntry(uint32_t address);

// Adding a switch to the Monitor List by its address ("Add item", and a command line's
// target). The window runs the Remote IP dialog; these do the rest. Runs on the main window's
// thread; the table lock is held only around table work (inside DeviceLists).
class MonitorListEditing {
public:
    explicit MonitorListEditing(DeviceLists& lists);

    // "Add item" before the dialog opens: refused when the list holds 256 switches already.
    Expected<void, CheckId> CanAdd() const;
    // What the dialog's "Apply" refuses (the dialog stays open): an address that is not a
    // host's, or 0.
    static Expected<void, CheckId> CheckTypedAddress(uint32_t address);
    // Appends the switch typed in, unless the address is in either list already or the list
    // is full.
    Outcome AddTypedAddress(uint32_t address);

private:
    DeviceLists& lists_;
};

} // namespace nelumo
