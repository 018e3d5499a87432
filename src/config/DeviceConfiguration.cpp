/*
 * Runs each device command on one switch through FindTarget, which looks the switch up again by
 * its identity and returns its current slot and entry, or a refusal naming the list it left. The
 * configuration, password and DHCP refresh paths then pass that entry to their dialog object, and
 * all of those objects share one SetRequestSender. SetGroupInterval needs no switch: it checks the
 * text, stores it, then runs the callback.
 */
#include "config/DeviceConfiguration.h"

#include "config/GroupInterval.h"

namespace nelumo {

namespace {

// The wording depends only on where the switch was chosen; any origin other than Discovery is
// treated as the monitor list.
Outcome TargetGone(const TargetRef& target) {
    return Outcome::Refused(target.origin == ListOrigin::Discovery
                                ? CheckId::TargetLeftDiscoveryList
                                : CheckId::TargetLeftMonitorList);
}

} // namespace

DeviceConfiguration::DeviceConfiguration(DeviceLists& lists, Sockets& sockets,
                                         ProtocolState& protocolState, EcfSettings& settings,
                                         std::string cfgFolder,
                                         std::function<void()> groupIntervalStored)
    : tables_(lists.Tables()), lists_(lists), sockets_(sockets), protocolState_(protocolState),
      settings_(settings), cfgFolder_(std::move(cfgFolder)),
      groupIntervalStored_(std::move(groupIntervalStored)),
      sender_(sockets, lists, protocolState, settings), configuration_(sender_), password_(sender_),
      dhcpRefresh_(sender_) {}

Expected<DeviceConfiguration::CurrentTarget, Outcome>
DeviceConfiguration::FindTarget(const TargetRef& target) const {
    if (target.identity.empty()) {
        return Fail(TargetGone(target));
    }
    // Discovery rows are matched by MAC and monitor rows by IP, so the identity must be of the
    // kind its origin expects.
    const std::optional<int> slot = target.origin == ListOrigin::Discovery
                                        ? lists_.FindDiscoverySlot(target.identity, MatchBy::Mac)
                                        : lists_.FindMonitorSlot(target.identity, MatchBy::Ip);
    if (!slot) {
        return Fail(TargetGone(target));
    }
    CurrentTarget current{target, {}};
    // The switch may have moved since it was chosen, so the returned TargetRef carries the slot it
    // holds now.
    current.target.index = *slot;
    if (target.origin == ListOrigin::Discovery) {
        current.entry = nelumo::EntryOf(tables_.discoveryTable[*slot]);
    } else {
        // A monitor slot whose record cannot be read yields the entry of a default SwitchRecord,
        // not a refusal.
        current.entry = nelumo::EntryOf(lists_.MonitorRecord(*slot).value_or(SwitchRecord{}));
    }
    return current;
}

DeviceEntry DeviceConfiguration::EntryOf(const TargetRef& target) const {
    const auto current = FindTarget(target);
    return current ? current->entry : DeviceEntry{};
}

Outcome DeviceConfiguration::SetConfiguration(const TargetRef& target, ScannedRows rows,
                                              const ConfigurationForm& form) {
    const auto current = FindTarget(target);
    if (!current) {
        return current.error();
    }
    // The current slot lets the duplicate-address check allow the switch's own address, and the
    // stored row counts limit how many rows it scans.
    const DuplicateScope scope{tables_, current->target, rows.monitor, rows.discovery};
    return configuration_.Set(form, settings_, current->entry, scope, protocolState_);
}

Expected<void, Outcome> DeviceConfiguration::CheckPassword(const TargetRef& target,
                                                           const PasswordForm& form) {
    const auto current = FindTarget(target);
    if (!current) {
        return Fail(current.error());
    }
    if (auto checked = password_.Check(form, current->entry); !checked) {
        return Fail(Outcome::Refused(checked.error()));
    }
    return {};
}

Outcome DeviceConfiguration::SendPassword(const TargetRef& target) {
    const auto current = FindTarget(target);
    if (!current) {
        // The passwords held since CheckPassword are erased here too, so a refused send leaves
        // none behind.
        password_.Wipe();
        return current.error();
    }
    return password_.Send(current->target, current->entry);
}

Outcome DeviceConfiguration::RefreshDhcp(const TargetRef& target, const std::string& text) {
    const auto current = FindTarget(target);
    if (!current) {
        return current.error();
    }
    return dhcpRefresh_.Apply(current->target, current->entry, text, protocolState_);
}

Expected<EcfSaveResult, Outcome> DeviceConfiguration::SetGroupInterval(const std::string& text) {
    const Expected<int32_t, CheckId> value = CheckGroupInterval(text);
    if (!value) {
        return Fail(Outcome::Refused(value.error()));
    }
    // The settings in memory change even when the file write fails, and the callback runs in both
    // cases.
    EcfSaveResult saved = StoreGroupInterval(cfgFolder_, text, *value, settings_);
    if (groupIntervalStored_) {
        groupIntervalStored_();
    }
    return saved;
}

} // namespace nelumo
