#pragma once

#include "config/ConfigurationSetting.h"
#include "config/DhcpRefresh.h"
#include "config/LaunchChecks.h"
#include "config/PasswordChange.h"
#include "config/SetRequestSender.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "net/Sockets.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfFile.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nelumo {

// The rows of each main list that the configuration's duplicate-address test scans: as many
// as the lists had when the switch was chosen.
struct ScannedRows {
    int monitor = 0;
    int discovery = 0;
};

// The device commands on one switch, named by its identity (TargetRef): each finds it again
// in its list when it sends, and ends in a typed outcome. A switch that has left its list
// since it was chosen is refused, and nothing is sent. Done means the request went out; its
// answer comes as a reply (ReceiveDispatcher).
class DeviceConfiguration {
public:
    // groupIntervalStored runs after the Group Interval dialog changed the settings.
    DeviceConfiguration(DeviceLists& lists, Sockets& sockets, ProtocolState& protocolState,
                        EcfSettings& settings, std::string cfgFolder,
                        std::function<void()> groupIntervalStored = {});

    // The switch found again by its identity, with its record as it stands now, as the
    // 340-byte record a request starts from (a copy, read under the table's lock; its
    // passwords empty).
    struct CurrentTarget {
        TargetRef target; // with the slot it holds now
        DeviceEntry entry;
    };
    Expected<CurrentTarget, Outcome> FindTarget(const TargetRef& target) const;
    // The switch's entry as it stands now; an empty entry when it has left its list.
    DeviceEntry EntryOf(const TargetRef& target) const;
    // Renews the group membership, then runs the next step (half a second later).
    void RejoinThen(std::function<void()> step) { sockets_.RejoinGroup(std::move(step)); }

    // The Configuration setting dialog's Set, after the re-join.
    Outcome SetConfiguration(const TargetRef& target, ScannedRows rows,
                             const ConfigurationForm& form);
    // The Password_change dialog's Set: the checks, then (after the re-join) the request.
    Expected<void, Outcome> CheckPassword(const TargetRef& target, const PasswordForm& form);
    Outcome SendPassword(const TargetRef& target);
    // The DHCP Refresh dialog's Apply, after the re-join.
    Outcome RefreshDhcp(const TargetRef& target, const std::string& password);
    // The Group Interval dialog's OK, after the re-join: the check that refused, or how the
    // settings file took the new interval (the settings in memory follow it either way).
    Expected<EcfSaveResult, Outcome> SetGroupInterval(const std::string& text);

    const EcfSettings& Settings() const { return settings_; }

private:
    DeviceTables& tables_;
    DeviceLists& lists_;
    Sockets& sockets_;
    ProtocolState& protocolState_;
    EcfSettings& settings_;
    std::string cfgFolder_;
    std::function<void()> groupIntervalStored_;
    SetRequestSender sender_;
    ConfigurationSetting configuration_;
    PasswordChange password_;
    DhcpRefresh dhcpRefresh_;
};

} // namespace nelumo
