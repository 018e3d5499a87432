/*
 * Picks and vets the switch a device command acts on. SelectionState reduces the selection counts
 * of the two lists to one state. VersionGate turns the first selected row of the chosen list into
 * its record and an identity text: the MAC for the Discovery List, the IP for the Monitor List.
 * Launch runs its checks in a fixed order and returns the first refusal. FindTarget later finds
 * the recorded switch again by its identity.
 */
#include "window/TargetSelection.h"

#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

int SelectionState(const RowSelection& discoverySelection, const RowSelection& monitorSelection) {
    const size_t discovery = discoverySelection.SelectedRows().size();
    const size_t monitor = monitorSelection.SelectedRows().size();
    // One row selected in each list does not count as several. With discovery 1 and monitor 1,
    // neither count exceeds 1, so the Discovery List wins below.
    if (discovery > 1 || monitor > 1) {
        return kSelectionSeveral;
    }
    if (discovery == 0 && monitor == 0) {
        return kSelectionNone;
    }
    return discovery > 0 ? kSelectionDiscovery : kSelectionMonitor;
}

GateResult VersionGate(ListOrigin origin, const DeviceLists& lists, ListSelections selections) {
    std::optional<SwitchRecord> record;
    int slot = -1;
    if (origin == ListOrigin::Discovery) {
        slot = lists.DiscoveryRows().SlotOf(selections.discovery.FirstSelectedRow());
        if (const SwitchRecord* held = lists.Tables().discoveryTable.Find(slot)) {
            record = *held;
        }
    } else {
        slot = lists.MonitorRows().SlotOf(selections.monitor.FirstSelectedRow());
        record = lists.MonitorRecord(slot);
    }
    if (!record) {
        // When there is no record, the result has slot 0, an other-protocol verdict and an empty
        // identity.
        return GateResult{0, kVersionOtherProtocol, {}, 0, std::nullopt};
    }
    const std::string identity(origin == ListOrigin::Discovery ? FieldText(record->macText)
                                                               : FieldText(record->ipText));
    return GateResult{slot, VersionVerdict(*record), identity, record->firmwareState, record};
}

TargetSelection::TargetSelection(const DeviceLists& lists, ListSelections selections)
    : lists_(lists), selections_(selections) {}

std::optional<int> TargetSelection::FindTarget() const {
    // An empty identity finds nothing.
    if (target_.identity.empty()) {
        return std::nullopt;
    }
    return target_.origin == ListOrigin::Discovery
               ? lists_.FindDiscoverySlot(target_.identity, MatchBy::Mac)
               : lists_.FindMonitorSlot(target_.identity, MatchBy::Ip);
}

Expected<TargetRef, CheckId> TargetSelection::Launch(DeviceCommand command) {
    // Only ConfigureSettings records the row counts of both lists, taken at launch time.
    if (command == DeviceCommand::ConfigureSettings) {
        monitorRows_ = lists_.MonitorRows().RowCount();
        discoveryRows_ = lists_.DiscoveryRows().RowCount();
    }
    // Upgrade is refused whenever any Discovery row is selected. This check comes before the
    // selection is counted, so such a selection never reaches SeveralSelected.
    if (command == DeviceCommand::UpgradeFirmware &&
        !selections_.discovery.SelectedRows().empty()) {
        return Fail(CheckId::NotInMonitorList);
    }
    const int state = SelectionState(selections_.discovery, selections_.monitor);
    if (state == kSelectionSeveral) {
        return Fail(CheckId::SeveralSelected);
    }
    // DhcpRefresh has its own refusals both for an empty selection and for a missing record.
    if (state == kSelectionNone) {
        return Fail(command == DeviceCommand::DhcpRefresh ? CheckId::NothingSelectedForRefresh
                                                          : CheckId::NothingSelected);
    }
    const ListOrigin origin =
        state == kSelectionDiscovery ? ListOrigin::Discovery : ListOrigin::Monitor;
    const GateResult gate = VersionGate(origin, lists_, selections_);
    const std::optional<SwitchRecord> record = gate.record;
    if (!record) {
        return Fail(command == DeviceCommand::DhcpRefresh ? CheckId::ProtocolNotSupportedForRefresh
                                                          : CheckId::ProtocolNotSupported);
    }
    if (auto versions = CheckVersions(command, *record); !versions) {
        return Fail(versions.error());
    }
    // The target is recorded once its versions passed, also when it cannot be configured.
    target_ = TargetRef{origin, gate.index, gate.identity};
    if (auto configurable = CheckConfigurable(command, origin, *record); !configurable) {
        return Fail(configurable.error());
    }
    return target_;
}

} // namespace nelumo
