#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <optional>

namespace nelumo {

// headerTag of an entry typed in by hand, until the switch answers.
inline constexpr uint32_t kHandAddedHeaderTag = 25257376;

inline constexpr const char* kMonitorFullMessage = "Maximum of 256 devices reached.";
inline constexpr const char* kInvalidIpMessage = "Invalid IP address.";
inline constexpr const char* kInvalidIpCaption = " Error";
inline constexpr const char* kDuplicateListedMessage =
    "Duplicate IP address in Monitor List or Discovery List.";
inline constexpr const char* kDeleteEntryQuestion = "Delete entry?";
inline constexpr const char* kWarningCaption = "Warning";

// The entry of a switch typed in by hand: only its address and the fixed tag, no row yet,
// no status image.
SwitchRecord HandAddedEntry(uint32_t address);

// "Add item" and "Delete item" of the Monitor List. The window runs the Remote IP dialog and
// asks "Delete entry?"; these do the rest. Runs on the main window's thread; the table lock is
// held only around table work (inside DeviceLists).
class MonitorListEditing {
public:
    MonitorListEditing(DeviceLists& lists, Notices& notices);

    // "Add item" before the dialog opens: false, and the operator told, when the list holds
    // 256 switches already.
    bool CanAdd();
    // What the dialog's "Apply" refuses (the dialog stays open): an address that is not a
    // host's, or 0.
    static std::optional<Notice> CheckTypedAddress(uint32_t address);
    // Appends the switch typed in, unless the address is in either list already.
    void AddTypedAddress(uint32_t address);

    // "Delete item": whether a row is selected (the question is asked only then), and the
    // removal of the selected switches once the operator confirmed it.
    bool HasSelection() const;
    void DeleteSelected();

private:
    DeviceLists& lists_;
    Notices& notices_;
};

} // namespace nelumo
