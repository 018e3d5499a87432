/*
 * Holds the launchers for the four one-switch commands. Launch classifies both lists' selections
 * with SelectionState and refuses several or none. VersionGate then takes the selected row's
 * record, its identity and its firmware state, and VersionVerdict sorts its versions. Refusals are
 * posted through Notices in the command's own wording from TextsOf. A target that passes is
 * stored, and FindTarget later finds it again by identity, so the slot is read from the tables as
 * they stand then.
 */
#include "config/TargetSelection.h"

#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"


namespace nelumo {

namespace {

// Configure and password changes share texts and refuse a switch that cannot be configured. DHCP
// refresh and upgrade skip that test, and the DHCP refresh texts have their own wording.
const CommandTexts kConfigureTexts{"Please select a device.",
                                   "Agent protocol version not supported.",
                                   "Agent interface version not supported.", true};
const CommandTexts kPasswordTexts = kConfigureTexts;
const CommandTexts kDhcpRefreshTexts{"Please select one device",
                                     "agent protocol version not support",
                                     "agent interface version not support", false};
const CommandTexts kUpgradeTexts{"Please select a device.", "Agent protocol version not supported.",
                                 "Agent interface version not supported.", false};

} // namespace

// Only counts matter. One row in each list is not "several" and resolves to Discovery: (1, 1)
// gives kSelectionDiscovery, while (0, 2) gives kSelectionSeveral.
int SelectionState(const RowSelection& discoverySelection, const RowSelection& monitorSelection) {
    const size_t discovery = discoverySelection.SelectedRows().size();
    const size_t monitor = monitorSelection.SelectedRows().size();
    if (discovery > 1 || monitor > 1) {
        return kSelectionSeveral;
    }
    if (discovery == 0 && monitor == 0) {
        return kSelectionNone;
    }
    return discovery > 0 ? kSelectionDiscovery : kSelectionMonitor;
}

int VersionVerdict(const SwitchRecord& entry) {
    // The protocol is tested first, so another protocol is refused even with a matching interface.
    // An older interface yields kVersionOlderInterface, which Launch lets through.
    if (entry.protocolVersion != kProtocolVersion) {
        return kVersionOtherProtocol;
    }
    if (entry.interfaceVersion > kInterfaceVersion) {
        return kVersionNewerInterface;
    }
    if (entry.interfaceVersion < kInterfaceVersion) {
        return kVersionOlderInterface;
    }
    return kVersionSupported;
}

GateResult VersionGate(ListOrigin origin, const DeviceLists& lists) {
    std::optional<SwitchRecord> record;
    int slot = -1;
    // A Discovery slot is looked up in the table, which may hold nothing for it. A Monitor slot
    // comes from MonitorRecord as an optional.
    if (origin == ListOrigin::Discovery) {
        slot = lists.DiscoveryRows().SlotOf(lists.DiscoverySelection().FirstSelectedRow());
        if (const SwitchRecord* held = lists.Tables().discoveryTable.Find(slot)) {
            record = *held;
        }
    } else {
        slot = lists.MonitorRows().SlotOf(lists.MonitorSelection().FirstSelectedRow());
        record = lists.MonitorRecord(slot);
    }
    // Without a record, the gate returns slot 0, an empty identity and the other-protocol verdict,
    // so Launch refuses with the protocol text.
    if (!record) {
        return GateResult{0, kVersionOtherProtocol, {}, 0};
    }
    // The MAC for Discovery and the address text for Monitor match the MatchBy that FindTarget
    // uses for each list.
    const std::string identity(origin == ListOrigin::Discovery ? FieldText(record->macText)
                                                               : FieldText(record->ipText));
    return GateResult{slot, VersionVerdict(*record), identity, record->firmwareState};
}

const CommandTexts& TextsOf(DeviceCommand command) {
    switch (command) {
    case DeviceCommand::ConfigureSettings:
        return kConfigureTexts;
    case DeviceCommand::ChangePassword:
        return kPasswordTexts;
    case DeviceCommand::DhcpRefresh:
        return kDhcpRefreshTexts;
    case DeviceCommand::UpgradeFirmware:
        return kUpgradeTexts;
    }
    // Reached only for a value outside the enum, which falls back to the configure texts.
    return kConfigureTexts;
}

TargetSelection::TargetSelection(const DeviceLists& lists, Notices& notices)
    : lists_(lists), notices_(notices) {}

std::optional<int> TargetSelection::FindTarget() const {
    // An empty identity is never searched for.
    if (target_.identity.empty()) {
        return std::nullopt;
    }
    return target_.origin == ListOrigin::Discovery
               ? lists_.FindDiscoverySlot(target_.identity, MatchBy::Mac)
               : lists_.FindMonitorSlot(target_.identity, MatchBy::Ip);
}

std::optional<TargetRef> TargetSelection::Launch(DeviceCommand command) {
    const CommandTexts& texts = TextsOf(command);
    // The row counts are stored before any check, so even a refused "Configure settings" replaces
    // them.
    if (command == DeviceCommand::ConfigureSettings) {
        monitorRows_ = lists_.MonitorRows().RowCount();
        discoveryRows_ = lists_.DiscoveryRows().RowCount();
    }
    // Any Discovery selection refuses an upgrade before the selection state is tested. This
    // message therefore wins over "several selected".
    if (command == DeviceCommand::UpgradeFirmware && !lists_.DiscoverySelection().SelectedRows().empty()) {
        notices_.Error(kMustBeInMonitorListMessage);
        return std::nullopt;
    }
    const int state = SelectionState(lists_.DiscoverySelection(), lists_.MonitorSelection());
    if (state == kSelectionSeveral) {
        notices_.Error(kSeveralSelectedMessage);
        return std::nullopt;
    }
    if (state == kSelectionNone) {
        notices_.Error(texts.noSelection);
        return std::nullopt;
    }
    const ListOrigin origin =
        state == kSelectionDiscovery ? ListOrigin::Discovery : ListOrigin::Monitor;
    const GateResult gate = VersionGate(origin, lists_);
    if (gate.verdict == kVersionOtherProtocol) {
        notices_.Error(texts.protocolNotSupported);
        return std::nullopt;
    }
    if (gate.verdict == kVersionNewerInterface) {
        notices_.Error(texts.interfaceNotSupported);
        return std::nullopt;
    }
    // The target is recorded before the not-configurable test, so a refusal there still replaces
    // what Target() returns.
    target_ = TargetRef{origin, gate.index, gate.identity};
    if (texts.refusesNotConfigurable) {
        if (gate.firmwareState == kFirmwareStateNotConfigurable) {
            notices_.Error(origin == ListOrigin::Discovery ? kNotConfigurableDiscoveryMessage
                                                           : kNotConfigurableMonitorMessage);
            return std::nullopt;
        }
    }
    return target_;
}

} // namespace nelumo
