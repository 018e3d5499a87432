#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "devices/TargetRef.h"
#include "platform/RowSelection.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"

#include <optional>
#include <string>

namespace nelumo {

// The four buttons of the main window that act on one switch.
enum class DeviceCommand { ConfigureSettings, ChangePassword, DhcpRefresh, UpgradeFirmware };

// What the two lists' selections say, tested in this order.
enum SelectionStates {
    kSelectionSeveral = 1,   // either list has more than one selected row
    kSelectionNone = 2,      // neither list has a selected row
    kSelectionDiscovery = 3, // the Discovery List has a selected row
    kSelectionMonitor = 4,   // the Monitor List alone has one selected row
};
int SelectionState(const RowSelection& discovery, const RowSelection& monitor);

// The version gate's verdicts.
enum VersionVerdicts {
    kVersionSupported = 0,      // protocol 2, interface 3
    kVersionOtherProtocol = 5,  // protocol version not 2: stop
    kVersionNewerInterface = 6, // interface version over 3: stop
    kVersionOlderInterface = 7, // interface version under 3: go on
};
struct GateResult {
    int index = 0;
    int verdict = kVersionOtherProtocol;
    std::string identity; // the MAC or address text of the switch
    uint16_t firmwareState = 0;
};
// Takes the switch of the first selected row of one list, with its identity (its MAC in the
// Discovery List, its address in the Monitor List), and judges its versions. No row is
// judged as a switch of no known protocol.
GateResult VersionGate(ListOrigin origin, const DeviceLists& lists);
int VersionVerdict(const SwitchRecord& record);

// The messages of one command's launcher.
struct CommandTexts {
    const char* noSelection;
    const char* protocolNotSupported;  // verdict 5
    const char* interfaceNotSupported; // verdict 6
    bool refusesNotConfigurable;       // looks at firmwareState 100
};
const CommandTexts& TextsOf(DeviceCommand command);

inline constexpr const char* kSeveralSelectedMessage = "Only one device can be selected";
inline constexpr const char* kMustBeInMonitorListMessage = "Device must be in Monitor List.";
inline constexpr const char* kNotConfigurableDiscoveryMessage =
    "Switch cannot be configured.\nPlease upload firmware and retry.";
inline constexpr const char* kNotConfigurableMonitorMessage = "Switch cannot be configured.";

// The launchers of the four device commands: they look at the selection, gate the
// switch's versions, record the target and say whether the command's dialog opens.
class TargetSelection {
public:
    TargetSelection(const DeviceLists& lists, Notices& notices);

    // Runs the launcher of a command. Refusals are shown (caption "Error", error icon);
    // on success the target is recorded and returned.
    std::optional<TargetRef> Launch(DeviceCommand command);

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
    Notices& notices_;
    TargetRef target_;
    int monitorRows_ = 0;
    int discoveryRows_ = 0;
};

} // namespace nelumo
