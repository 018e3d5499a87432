#pragma once

#include "devices/SwitchRecord.h"
#include "platform/ListContent.h"
#include "settings/EcfSettings.h"

#include <array>
#include <string>

namespace nelumo {

struct ColumnLayout {
    const char* header;
    int width;
    ColumnAlignment alignment;
};

// Discovery List (control 1000). The last column exists only with the group feature on.
inline constexpr int kDiscoveryMacColumn = 0;
inline constexpr int kDiscoveryGroupIntervalColumn = 10;
inline constexpr std::array<ColumnLayout, 11> kDiscoveryColumns{{
    {"MAC Address", 100, ColumnAlignment::Centre},
    {"IP Address", 100, ColumnAlignment::Left},
    {"Protocol Version", 100, ColumnAlignment::Left},
    {"Product Name", 100, ColumnAlignment::Left},
    {"System Name", 100, ColumnAlignment::Left},
    {"DHCP", 100, ColumnAlignment::Left},
    {"Location", 100, ColumnAlignment::Left},
    {"Trap IP", 100, ColumnAlignment::Left},
    {"Subnet Mask", 100, ColumnAlignment::Left},
    {"Gateway", 100, ColumnAlignment::Left},
    {"Group Interval", 100, ColumnAlignment::Left},
}};

// Monitor List (control 1003). Column 0 shows only the status image.
inline constexpr int kMonitorStatusColumn = 0;
inline constexpr int kMonitorIpColumn = 1;
inline constexpr int kMonitorMacColumn = 2;
inline constexpr int kMonitorGroupIntervalColumn = 11;
inline constexpr std::array<ColumnLayout, 12> kMonitorColumns{{
    {"Status", 50, ColumnAlignment::Centre},
    {"IP Address", 80, ColumnAlignment::Left},
    {"MAC Address", 100, ColumnAlignment::Left},
    {"Protocol Version", 100, ColumnAlignment::Left},
    {"Product Name", 100, ColumnAlignment::Left},
    {"System Name", 100, ColumnAlignment::Left},
    {"DHCP", 100, ColumnAlignment::Left},
    {"Location", 100, ColumnAlignment::Left},
    {"Trap IP", 100, ColumnAlignment::Left},
    {"Subnet Mask", 100, ColumnAlignment::Left},
    {"Gateway", 100, ColumnAlignment::Left},
    {"Group Interval", 100, ColumnAlignment::Left},
}};

// Whether both lists carry the Group Interval column.
inline bool HasGroupIntervalColumn(const EcfSettings& settings) {
    return settings.GroupIntervalFeatureOn();
}

// "2.001.003": protocol, minor (three hex digits) and interface version.
std::string VersionText(const SwitchRecord& record);
// "" when not reported (2), "disable" for 0, "enable" for anything else.
std::string DhcpText(uint16_t dhcpState);
// "" when not reported (-1), "disable" for 0, otherwise the seconds in decimal.
std::string GroupIntervalText(int32_t groupInterval);

// The text of one cell of a switch's row; "" for a column the list does not have and for
// the Monitor List's status column.
std::string DiscoveryCellText(const SwitchRecord& record, int column);
std::string MonitorCellText(const SwitchRecord& record, int column);

} // namespace nelumo
