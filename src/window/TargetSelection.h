#pragma once

#include "config/LaunchChecks.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "devices/TargetRef.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "platform/RowSelection.h"
#include "protocol/DeviceEntry.h"

#include <optional>
#include <string>

namespace nelumo {

// What the two lists' selections say, tested in this order.
enum SelectionStates {
    kSelectionSeveral = 1,   // either list has more than one selected row
    kSelectionNone = 2,      // neither list has a selected row
    kSelectionDiscovery = 3, // the Discovery List has a selected row
    kSelectionMonitor = 4,   // the Monitor List alone has one selected row
};
int SelectionState(const RowSelection& discovery, const RowSelection& monitor);

// The version gate on the switch of the first selected row of one list.
struct GateResult {
    int index = 0;
    int verdict = kVersionOtherProtocol;
    std::string identity; // the MAC or address text of the switch
    uint16_t firmwareState = 0;
    std::optional<SwitchRecord> record; // the switch judged; none when no row was selected
};
// Takes the switch of the first selected row of one list, with its identity (its MAC in the
// Discovery List, its address in the Monitor List), and judges its versions. No row is
// judged as a switch of no known protocol.
GateResult VersionGate(ListOrigin origin, const DeviceLists& lists, ListSelections selections);

// The launchers of the four device commands in the window: they look at the selection, gate
// the switch's versions, record the target and say whether the command's dialog opens.
class TargetSelection {
public:
    TargetSelection(const DeviceLists& lists, ListSelections selections);

    // Runs the launcher of a command: the check that refused, or the target, recorded.
    Expected<TargetRef, CheckId> Launch(DeviceCommand command);

    // The target recorded last; it stays until a launcher records another.
    const TargetRef& Target() const { return target_; }
    // The recorded target's slot as the tables stand now, found by its identity; nothing when
    // the switch is no longer in its list.
    std::optional<int> FindTarget() const;
    // The row counts stored by the last "Configure settings": how many entries of each
    // table the configuration dialog's duplicate-address test scans.
    int StoredMonitorRows() const { return monitorRows_; }
    int StoredDiscoveryRows() const { return discoveryRows_; }

private:
    const DeviceLists& lists_;
    ListSelections selections_;
    TargetRef target_;
    int monitorRows_ = 0;
    int discoveryRows_ = 0;
};

} // namespace nelumo
