#pragma once

#include "config/ConfigurationSetting.h"
#include "config/DhcpRefresh.h"
#include "config/PasswordChange.h"
#include "config/SetRequestSender.h"
#include "config/TargetSelection.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nelumo {

// What the device dialogs share: the launchers with the recorded target, the sender of set
// requests, each dialog's logic, and the way back to the switch's entry.
class DeviceConfiguration {
public:
    // groupIntervalStored runs after the Group Interval dialog changed the settings.
    DeviceConfiguration(DeviceLists& lists, Sockets& sockets, ProtocolState& protocolState,
                        EcfSettings& settings, Notices& notices, std::string cfgFolder,
                        std::function<void()> groupIntervalStored = {});

    // The recorded target found again by its identity, with its record as it stands now, as
    // the 340-byte record a request starts from (a copy, read under the table's lock; its
    // passwords empty); nothing when the switch has left its list.
    struct CurrentTarget {
        TargetRef target; // with the slot it holds now
        DeviceEntry entry;
    };
    std::optional<CurrentTarget> FindTarget();
    // The target's entry as it stands now; an empty entry when it has left its list.
    DeviceEntry TargetEntry();
    // Renews the group membership, then runs the next step (half a second later).
    void RejoinThen(std::function<void()> step) { sockets_.RejoinGroup(std::move(step)); }

    // Each dialog's request goes to the switch that was chosen, found again when it is sent;
    // a switch that has left its list is refused (the dialog stays open) and nothing is sent.

    // The Configuration setting dialog's Set, after the re-join.
    std::optional<Refusal> SetConfiguration(const ConfigurationForm& form);
    // The Password_change dialog's Set: the checks, then (after the re-join) the request.
    std::optional<Refusal> CheckPassword(const PasswordForm& form);
    std::optional<Refusal> SendPassword();
    // The DHCP Refresh dialog's Apply, after the re-join.
    std::optional<Refusal> RefreshDhcp(const std::string& password);
    // The Group Interval dialog's OK, after the re-join: the refusal, or the notices that
    // report the save (none when it went well).
    std::optional<Refusal> SetGroupInterval(const std::string& text,
                                            std::vector<std::string>& saveMessages);

    const EcfSettings& Settings() const { return settings_; }

    TargetSelection selection;
    SetRequestSender sender;
    ConfigurationSetting configuration;
    PasswordChange password;
    DhcpRefresh dhcpRefresh;

private:
    DeviceTables& tables_;
    DeviceLists& lists_;
    Sockets& sockets_;
    ProtocolState& protocolState_;
    EcfSettings& settings_;
    std::string cfgFolder_;
    std::function<void()> groupIntervalStored_;
};

} // namespace nelumo
