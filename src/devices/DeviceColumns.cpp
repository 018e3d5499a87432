#include "devices/DeviceColumns.h"

#include "protocol/FieldText.h"

#include <cstdio>

namespace nelumo {

namespace {

template <size_t N>
void InsertColumns(ListView& list, const std::array<ColumnLayout, N>& columns, size_t count) {
    for (size_t column = 0; column < count && column < N; ++column) {
        const ColumnLayout& layout = columns[column];
        list.InsertColumn(int(column), layout.header, layout.width, layout.alignment);
    }
}

// The cells shared by both lists, by their Discovery List column.
std::string SharedCellText(const DeviceEntry& entry, int discoveryColumn) {
    switch (discoveryColumn) {
    case 0:
        return std::string(FieldText(entry.macText));
    case 1:
        return std::string(FieldText(entry.ipText));
    case 2:
        return VersionText(entry);
    case 3:
        return std::string(FieldText(entry.productName));
    case 4:
        return std::string(FieldText(entry.systemName));
    case 5:
        return DhcpText(entry.dhcpState);
    case 6:
        return std::string(FieldText(entry.location));
    case 7:
        return std::string(FieldText(entry.trapIpText));
    case 8:
        return std::string(FieldText(entry.subnetMaskText));
    case 9:
        return std::string(FieldText(entry.gatewayText));
    case 10:
        return GroupIntervalText(entry.groupInterval);
    default:
        return {};
    }
}

} // namespace

void InsertDeviceColumns(ListView& discoveryList, ListView& monitorList,
                         const EcfSettings& settings) {
    const bool groupInterval = HasGroupIntervalColumn(settings);
    InsertColumns(discoveryList, kDiscoveryColumns,
                  groupInterval ? kDiscoveryColumns.size() : kDiscoveryColumns.size() - 1);
    InsertColumns(monitorList, kMonitorColumns,
                  groupInterval ? kMonitorColumns.size() : kMonitorColumns.size() - 1);
}

std::string VersionText(const DeviceEntry& entry) {
    char text[24];
    std::snprintf(text, sizeof text, "%d.%03x.%03d", int(entry.protocolVersion),
                  unsigned(entry.minorVersion), int(entry.interfaceVersion));
    return text;
}

std::string DhcpText(uint16_t dhcpState) {
    if (dhcpState == kDhcpStateNotReported) {
        return {};
    }
    return dhcpState == kDhcpStateOff ? "disable" : "enable";
}

std::string GroupIntervalText(int32_t groupInterval) {
    if (groupInterval == kGroupIntervalNotReported) {
        return {};
    }
    return groupInterval == kGroupIntervalOff ? "disable" : std::to_string(groupInterval);
}

std::string DiscoveryCellText(const DeviceEntry& entry, int column) {
    return SharedCellText(entry, column);
}

std::string MonitorCellText(const DeviceEntry& entry, int column) {
    switch (column) {
    case kMonitorIpColumn:
        return SharedCellText(entry, 1);
    case kMonitorMacColumn:
        return SharedCellText(entry, 0);
    default:
        // Columns 3 to 11 show what Discovery List columns 2 to 10 show.
        return column >= 3 ? SharedCellText(entry, column - 1) : std::string();
    }
}

} // namespace nelumo
