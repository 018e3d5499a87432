#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/Desktop.h"
#include "platform/Notices.h"
#include "platform/RowSelection.h"

#include <string_view>

namespace nelumo {

inline constexpr const char* kMustBeMonitoredMessage = "Device must be in Monitor List.";
inline constexpr const char* kOnlyOneDeviceMessage = "Only one device can be selected";
inline constexpr const char* kSelectMonitoredMessage =
    "Please select one device in the monitor list";
inline constexpr const char* kNeedsFirmwareMessage =
    "Switch cannot be configured.\nPlease upload firmware and retry.";
inline constexpr const char* kNoBrowserMessage = "Unable to open Web browser.";

// Whether the text is a dotted IPv4 address as the program writes one: four decimal numbers
// from 0 to 255 without leading zeros, joined by single dots, and nothing else.
bool IsDottedIpv4(std::string_view text);

// Opens the web pages of the one switch selected in the Monitor List in the desktop's
// browser, at "http://" and its address.
class WebAccess {
public:
    WebAccess(DeviceLists& lists, ListSelections selections, Notices& notices, Desktop& desktop);

    // "Access web" button (command 1015): refused while a Discovery List row is selected.
    void OnAccessWeb();
    // Double click in the Monitor List.
    void OnMonitorDoubleClick();

private:
    void OpenSelected();

    DeviceLists& lists_;
    ListSelections selections_;
    Notices& notices_;
    Desktop& desktop_;
};

} // namespace nelumo
