/*
 * Turns one SwitchRecord into the text of each list cell. SharedCellText holds the single mapping
 * from a Discovery List column to its text. DiscoveryCellText uses that mapping as it is.
 * MonitorCellText swaps the address and MAC columns and shifts the rest by one past its status
 * column.
 */
#include "devices/DeviceColumns.h"

#include "protocol/FieldText.h"

#include <cstdio>

namespace nelumo {

namespace {

// The cells shared by both lists, by their Discovery List column.
std::string SharedCellText(const SwitchRecord& entry, int discoveryColumn) {
    // Any column outside 0 to 10 yields an empty string.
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

std::string VersionText(const SwitchRecord& entry) {
    char text[24];
    // The minor version is printed as three hex digits and the other two in decimal: protocol 2,
    // minor 26 and interface 3 give "2.01a.003".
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

std::string DiscoveryCellText(const SwitchRecord& entry, int column) {
    return SharedCellText(entry, column);
}

std::string MonitorCellText(const SwitchRecord& entry, int column) {
    switch (column) {
    case kMonitorIpColumn:
        return SharedCellText(entry, 1);
    case kMonitorMacColumn:
        return SharedCellText(entry, 0);
    // Column 0, the status column, falls through here and gets no text; column 4 maps to Discovery
    // column 3, Product Name.
    default:
        // Columns 3 to 11 show what Discovery List columns 2 to 10 show.
        return column >= 3 ? SharedCellText(entry, column - 1) : std::string();
    }
}

} // namespace nelumo
