#include "config/DeviceConfiguration.h"

#include "config/GroupInterval.h"

#include <mutex>

namespace nelumo {

DeviceConfiguration::DeviceConfiguration(DeviceTables& tables, DeviceLists& lists,
                                         ListView& discoveryList, ListView& monitorList,
                                         Sockets& sockets, ProtocolState& protocolState,
                                         EcfSettings& settings, MessageBoxes& boxes,
                                         std::string cfgFolder)
    : selection(tables, lists, discoveryList, monitorList, boxes),
      sender(sockets, lists, protocolState, settings, boxes), configuration(sender),
      password(sender), dhcpRefresh(sender), tables_(tables), sockets_(sockets),
      protocolState_(protocolState), settings_(settings), cfgFolder_(std::move(cfgFolder)) {}

DeviceEntry DeviceConfiguration::TargetEntry() {
    const TargetRef& target = selection.Target();
    if (target.origin == ListOrigin::Discovery) {
        const DeviceEntry* entry = tables_.discoveryTable.Slot(target.index);
        return entry != nullptr ? *entry : DeviceEntry{};
    }
    const std::lock_guard lock(tables_.monitorLock);
    const DeviceEntry* entry = tables_.monitorTable.Slot(target.index);
    return entry != nullptr ? *entry : DeviceEntry{};
}

std::optional<Refusal> DeviceConfiguration::SetConfiguration(const ConfigurationForm& form) {
    const DuplicateScope scope{tables_, selection.Target(), selection.StoredMonitorRows(),
                               selection.StoredDiscoveryRows()};
    return configuration.Set(form, settings_, TargetEntry(), scope, protocolState_);
}

void DeviceConfiguration::RefreshDhcp(const std::string& text) {
    dhcpRefresh.Apply(selection.Target(), TargetEntry(), text, protocolState_);
}

std::optional<Refusal>
DeviceConfiguration::SetGroupInterval(const std::string& text,
                                      std::vector<std::string>& saveMessages) {
    int32_t value = 0;
    if (auto refusal = CheckGroupInterval(text, value)) {
        return refusal;
    }
    saveMessages = StoreGroupInterval(cfgFolder_, text, value, settings_);
    return std::nullopt;
}

} // namespace nelumo
