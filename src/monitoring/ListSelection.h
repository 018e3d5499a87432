#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/RowSelection.h"
#include "protocol/DeviceEntry.h"

#include <functional>

namespace nelumo {

// Whether "DHCP Refresh" applies to a switch: its DHCP client is on (state 1) and it speaks
// interface version 3 or later.
bool OffersDhcpRefresh(const SwitchRecord& record);

// Selection rules of the two main lists: a row can be selected in one list at a time, and
// a click on a single row sets the "DHCP Refresh" button (control 1131) for its switch.
class ListSelection {
public:
    using EnableButton = std::function<void(bool enabled)>;

    ListSelection(DeviceLists& lists, ListSelections selections,
                  EnableButton setDhcpRefreshEnabled);

    // A selection change is about to happen in the Discovery List: the first selected
    // Monitor List row loses its selection.
    void OnDiscoveryItemChanging();
    // The same in the Monitor List: every selected Discovery List row loses its selection.
    void OnMonitorItemChanging();

    // A click in a list. With exactly one row selected in that list the button follows the
    // row's switch; otherwise it stays as it is.
    void OnDiscoveryClick();
    void OnMonitorClick();

private:
    void SetDhcpRefreshEnabled(bool enabled);

    DeviceLists& lists_;
    ListSelections selections_;
    EnableButton setDhcpRefreshEnabled_;
};

} // namespace nelumo
