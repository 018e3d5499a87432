#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/ListView.h"
#include "platform/MessageBoxes.h"
#include "protocol/DeviceEntry.h"

#include <cstdint>
#include <functional>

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

// The Remote IP dialog: one address field, "Apply" and "Cancel".
class AddressPrompt {
public:
    virtual ~AddressPrompt() = default;
    // Shows the dialog modally. Each "Apply" hands the typed address (host order, empty
    // octets read 0) to onApply, which returns true to close the dialog with OK and false to
    // keep it open. Returns true when the dialog closed with OK, false on Cancel.
    virtual bool Run(const std::function<bool(uint32_t address)>& onApply) = 0;
};

// The entry of a switch typed in by hand: only its address and the fixed tag, no row yet,
// no status image.
DeviceEntry HandAddedEntry(uint32_t address);

// "Add item" and "Delete item" of the Monitor List (control 1003). Runs on the main
// window's thread; the table lock is held only around table work.
class MonitorListEditing {
public:
    MonitorListEditing(DeviceTables& tables, DeviceLists& lists, ListView& monitorList,
                       MessageBoxes& boxes, AddressPrompt& prompt);

    // Asks for an address and appends the switch, unless the list is full or the address
    // is already in either list.
    void AddItem();
    // Removes the selected switches after the operator confirms.
    void DeleteItem();

private:
    DeviceTables& tables_;
    DeviceLists& lists_;
    ListView& monitorList_;
    MessageBoxes& boxes_;
    AddressPrompt& prompt_;
};

} // namespace nelumo
