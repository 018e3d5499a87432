#include "config/TargetSelection.h"

#include "devices/DeviceColumns.h"
#include "protocol/PacketHeader.h"

#include <algorithm>

namespace nelumo {

namespace {

const CommandTexts kConfigureTexts{"Please select a device.",
                                   "Agent protocol version not supported.",
                                   "Agent interface version not supported.", true};
const CommandTexts kPasswordTexts = kConfigureTexts;
const CommandTexts kDhcpRefreshTexts{"Please select one device",
                                     "agent protocol version not support",
                                     "agent interface version not support", false};
const CommandTexts kUpgradeTexts{"Please select a device.", "Agent protocol version not supported.",
                                 "Agent interface version not supported.", false};

// An entry that stands for a row whose switch is not in its table.
const DeviceEntry kUnknownEntry{};

} // namespace

int SelectionState(const ListView& discoveryList, const ListView& monitorList) {
    const size_t discovery = discoveryList.SelectedRows().size();
    const size_t monitor = monitorList.SelectedRows().size();
    if (discovery > 1 || monitor > 1) {
        return kSelectionSeveral;
    }
    if (discovery == 0 && monitor == 0) {
        return kSelectionNone;
    }
    return discovery > 0 ? kSelectionDiscovery : kSelectionMonitor;
}

int VersionVerdict(const DeviceEntry& entry) {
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

GateResult VersionGate(ListOrigin origin, DeviceTables& tables, const DeviceLists& lists,
                       const ListView& discoveryList, const ListView& monitorList) {
    SlotLookup lookup;
    DeviceEntry entry{};
    std::string identity;
    if (origin == ListOrigin::Discovery) {
        identity = discoveryList.Text(discoveryList.FirstSelectedRow(), kDiscoveryMacColumn);
        lookup = lists.FindDiscoverySlot(identity, MatchBy::Mac);
        if (lookup.found) {
            entry = tables.discoveryTable.slots[size_t(lookup.slot)];
        }
    } else {
        identity = monitorList.Text(monitorList.FirstSelectedRow(), kMonitorIpColumn);
        lookup = lists.FindMonitorSlot(identity, MatchBy::Ip);
        if (lookup.found) {
            const std::lock_guard lock(tables.monitorLock);
            entry = tables.monitorTable.slots[size_t(lookup.slot)];
        }
    }
    if (!lookup.found) {
        return GateResult{std::min(lookup.slot, kMaxDevices - 1), kVersionOtherProtocol, identity};
    }
    return GateResult{lookup.slot, VersionVerdict(entry), identity};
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
    return kConfigureTexts;
}

TargetSelection::TargetSelection(DeviceTables& tables, const DeviceLists& lists,
                                 const ListView& discoveryList, const ListView& monitorList,
                                 Notices& notices)
    : tables_(tables), lists_(lists), discoveryList_(discoveryList), monitorList_(monitorList),
      notices_(notices) {}

const DeviceEntry& TargetSelection::EntryOf(ListOrigin origin, int index) const {
    const DeviceTable& table =
        origin == ListOrigin::Discovery ? tables_.discoveryTable : tables_.monitorTable;
    const DeviceEntry* entry = table.Slot(index);
    return entry != nullptr ? *entry : kUnknownEntry;
}

std::optional<int> TargetSelection::FindTarget() const {
    const SlotLookup lookup = target_.origin == ListOrigin::Discovery
                                  ? lists_.FindDiscoverySlot(target_.identity, MatchBy::Mac)
                                  : lists_.FindMonitorSlot(target_.identity, MatchBy::Ip);
    if (!lookup.found || target_.identity.empty()) {
        return std::nullopt;
    }
    return lookup.slot;
}

std::optional<TargetRef> TargetSelection::Launch(DeviceCommand command) {
    const CommandTexts& texts = TextsOf(command);
    if (command == DeviceCommand::ConfigureSettings) {
        monitorRows_ = monitorList_.RowCount();
        discoveryRows_ = discoveryList_.RowCount();
    }
    if (command == DeviceCommand::UpgradeFirmware && !discoveryList_.SelectedRows().empty()) {
        notices_.Error(kMustBeInMonitorListMessage);
        return std::nullopt;
    }
    const int state = SelectionState(discoveryList_, monitorList_);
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
    const GateResult gate = VersionGate(origin, tables_, lists_, discoveryList_, monitorList_);
    if (gate.verdict == kVersionOtherProtocol) {
        notices_.Error(texts.protocolNotSupported);
        return std::nullopt;
    }
    if (gate.verdict == kVersionNewerInterface) {
        notices_.Error(texts.interfaceNotSupported);
        return std::nullopt;
    }
    target_ = TargetRef{origin, gate.index, gate.identity};
    if (texts.refusesNotConfigurable) {
        uint16_t firmwareState;
        {
            const std::lock_guard lock(tables_.monitorLock);
            firmwareState = EntryOf(origin, gate.index).firmwareState;
        }
        if (firmwareState == kFirmwareStateNotConfigurable) {
            notices_.Error(origin == ListOrigin::Discovery ? kNotConfigurableDiscoveryMessage
                                                           : kNotConfigurableMonitorMessage);
            return std::nullopt;
        }
    }
    return target_;
}

} // namespace nelumo
