#pragma once

#include "devices/DeviceLists.h"
#include "platform/Notices.h"
#include "platform/RowSelection.h"

namespace nelumo {

// What the operator does with the lists' selections to change the Monitor List: the "Add to
// Monitor List" button (control 1002) and a double click in the Discovery List, where each
// switch that stays behind is told in a box of its own, and "Delete item".
class ListGestures {
public:
    ListGestures(DeviceLists& lists, const RowSelection& discoverySelection,
                 const RowSelection& monitorSelection, Notices& notices);

    // Moves every selected switch to the Monitor List.
    void AddSelectedToMonitor();
    // Moves the one selected switch.
    void OnDiscoveryDoubleClick();

    // "Delete item": whether a Monitor List row is selected (the question is asked only
    // then), and the removal of the selected switches once the operator confirmed it.
    bool HasMonitorSelection() const;
    void DeleteSelected();

private:
    void Move(const std::string& macText);

    DeviceLists& lists_;
    const RowSelection& discoverySelection_;
    const RowSelection& monitorSelection_;
    Notices& notices_;
};

} // namespace nelumo
