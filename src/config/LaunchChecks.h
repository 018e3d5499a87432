#pragma once

#include "devices/SwitchRecord.h"
#include "devices/TargetRef.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"

namespace nelumo {

// The four buttons of the main window that act on one switch, and the commands of the
// command line that do the same.
enum class DeviceCommand { ConfigureSettings, ChangePassword, DhcpRefresh, UpgradeFirmware };

// The version gate's verdicts.
enum VersionVerdicts {
    kVersionSupported = 0,      // protocol 2, interface 3
    kVersionOtherProtocol = 5,  // protocol version not 2: stop
    kVersionNewerInterface = 6, // interface version over 3: stop
    kVersionOlderInterface = 7, // interface version under 3: go on
};
int VersionVerdict(const SwitchRecord& record);

// The launchers' checks of a switch, whichever way it was chosen (a row of a list, or its
// identity on the command line). The version gate: a switch of another protocol, or of a
// newer interface, is refused.
Expected<void, CheckId> CheckVersions(DeviceCommand command, const SwitchRecord& record);
// Configuring and changing the password refuse a switch that cannot be configured (its
// reply said so); the message depends on the list it was chosen in.
Expected<void, CheckId> CheckConfigurable(DeviceCommand command, ListOrigin origin,
                                          const SwitchRecord& record);
// Both, in this order.
Expected<void, CheckId> CheckLaunch(DeviceCommand command, ListOrigin origin,
                                    const SwitchRecord& record);

} // namespace nelumo
