#include "config/DeviceConfiguration.h"

#include "config/GroupInterval.h"

namespace nelumo {

DeviceConfiguration::DeviceConfiguration(DeviceLists& lists, Sockets& sockets,
                                         ProtocolState& protocolState, EcfSettings& settings,
                                         Notices& notices, std::string cfgFolder,
                                         std::function<void()> groupIntervalStored)
    : selection(lists, notices), sender(sockets, lists, protocolState, settings, notices),
      configuration(sender), password(sender), dhcpRefresh(sender), tables_(lists.Tables()),
      lists_(lists), sockets_(sockets), protocolState_(protocolState), settings_(settings),
      cfgFolder_(std::move(cfgFolder)), groupIntervalStored_(std::move(groupIntervalStored)) {}

std::optional<DeviceConfiguration::CurrentTarget> DeviceConfiguration::FindTarget() {
    const std::optional<int> slot = selection.FindTarget();
    if (!slot) {
        return std::nullopt;
    }
    CurrentTarget current{selection.Target(), {}};
    current.target.index = *slot;
    if (current.target.origin == ListOrigin::Discovery) {
        current.entry = EntryOf(tables_.discoveryTable[*slot]);
    } else {
        current.entry = EntryOf(lists_.MonitorRecord(*slot).value_or(SwitchRecord{}));
    }
    return current;
}

DeviceEntry DeviceConfiguration::TargetEntry() {
    const std::optional<CurrentTarget> current = FindTarget();
    return current ? current->entry : DeviceEntry{};
}

namespace {

Refusal TargetGone(const TargetRef& target) {
    return Refusal{TargetGoneMessage(target.origin)};
}

} // namespace

std::optional<Refusal> DeviceConfiguration::SetConfiguration(const ConfigurationForm& form) {
    const std::optional<CurrentTarget> current = FindTarget();
    if (!current) {
        return TargetGone(selection.Target());
    }
    const DuplicateScope scope{tables_, current->target, selection.StoredMonitorRows(),
                               selection.StoredDiscoveryRows()};
    return configuration.Set(form, settings_, current->entry, scope, protocolState_);
}

std::optional<Refusal> DeviceConfiguration::CheckPassword(const PasswordForm& form) {
    const std::optional<CurrentTarget> current = FindTarget();
    if (!current) {
        return TargetGone(selection.Target());
    }
    return password.Check(form, current->entry);
}

std::optional<Refusal> DeviceConfiguration::SendPassword() {
    const std::optional<CurrentTarget> current = FindTarget();
    if (!current) {
        password.Wipe();
        return TargetGone(selection.Target());
    }
    password.Send(current->target, current->entry);
    return std::nullopt;
}

std::optional<Refusal> DeviceConfiguration::RefreshDhcp(const std::string& text) {
    const std::optional<CurrentTarget> current = FindTarget();
    if (!current) {
        return TargetGone(selection.Target());
    }
    dhcpRefresh.Apply(current->target, current->entry, text, protocolState_);
    return std::nullopt;
}

std::optional<Refusal>
DeviceConfiguration::SetGroupInterval(const std::string& text,
                                      std::vector<std::string>& saveMessages) {
    int32_t value = 0;
    if (auto refusal = CheckGroupInterval(text, value)) {
        return refusal;
    }
    saveMessages = StoreGroupInterval(cfgFolder_, text, value, settings_);
    if (groupIntervalStored_) {
        groupIntervalStored_();
    }
    return std::nullopt;
}

} // namespace nelumo
