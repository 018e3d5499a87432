#include "monitoring/ListSelection.h"

#include "devices/DeviceColumns.h"
#include "protocol/PacketHeader.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nelumo {

bool OffersDhcpRefresh(const DeviceEntry& entry) {
    return entry.dhcpState == kDhcpStateOn && entry.interfaceVersion >= kInterfaceVersion;
}

ListSelection::ListSelection(DeviceTables& tables, DeviceLists& lists, ListView& discoveryList,
                             ListView& monitorList, EnableButton setDhcpRefreshEnabled)
    : tables_(tables), lists_(lists), discoveryList_(discoveryList), monitorList_(monitorList),
      setDhcpRefreshEnabled_(std::move(setDhcpRefreshEnabled)) {}

void ListSelection::SetDhcpRefreshEnabled(bool enabled) {
    if (setDhcpRefreshEnabled_) {
        setDhcpRefreshEnabled_(enabled);
    }
}

void ListSelection::OnDiscoveryItemChanging() {
    const int row = monitorList_.FirstSelectedRow();
    if (row >= 0) {
        monitorList_.SetSelected(row, false);
    }
}

void ListSelection::OnMonitorItemChanging() {
    for (const int row : discoveryList_.SelectedRows()) {
        discoveryList_.SetSelected(row, false);
    }
}

void ListSelection::OnDiscoveryClick() {
    const std::vector<int> rows = discoveryList_.SelectedRows();
    if (rows.size() != 1) {
        return;
    }
    const std::string macText = discoveryList_.Text(rows.front(), kDiscoveryMacColumn);
    const SlotLookup lookup = lists_.FindDiscoverySlot(macText, MatchBy::Mac);
    const DeviceEntry* entry = tables_.discoveryTable.Slot(lookup.slot);
    SetDhcpRefreshEnabled(lookup.found && entry != nullptr && OffersDhcpRefresh(*entry));
}

void ListSelection::OnMonitorClick() {
    const std::vector<int> rows = monitorList_.SelectedRows();
    if (rows.size() != 1) {
        return;
    }
    const std::string ipText = monitorList_.Text(rows.front(), kMonitorIpColumn);
    const SlotLookup lookup = lists_.FindMonitorSlot(ipText, MatchBy::Ip);
    bool offers = false;
    if (lookup.found) {
        const std::lock_guard lock(tables_.monitorLock);
        offers = OffersDhcpRefresh(tables_.monitorTable.slots[size_t(lookup.slot)]);
    }
    SetDhcpRefreshEnabled(offers);
}

} // namespace nelumo
