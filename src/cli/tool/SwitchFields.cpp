/*
 * Builds the columns and cell rows that the switch-listing commands share, and pulls out a
 * record's keepable settings. Each position takes its caption from kDiscoveryColumns and its
 * script key and type from kFields. Both builders walk the same index range, so a row's cells
 * always line up with the columns. Without groupInterval, the positions from
 * kDiscoveryGroupIntervalColumn on are left out.
 */
#include "cli/tool/SwitchFields.h"

#include "devices/DeviceColumns.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"
#include "text/Utf8.h"

namespace nelumo::cli {
namespace {

// The keys of the Discovery List's columns, in their order.
constexpr struct {
    const char* key;
    ColumnType type;
} kFields[] = {
    {"mac", ColumnType::Text},
    {"ip", ColumnType::Text},
    {"protocol_version", ColumnType::Text},
    {"product", ColumnType::Text},
    {"system_name", ColumnType::Text},
    {"dhcp", ColumnType::Boolean},
    {"location", ColumnType::Text},
    {"trap_ip", ColumnType::Text},
    {"mask", ColumnType::Text},
    {"gateway", ColumnType::Text},
    {"group_interval", ColumnType::Integer},
};
// kFields and kDiscoveryColumns are indexed by the same number, so a column added to only one of
// them stops the build here.
static_assert(std::size(kFields) == kDiscoveryColumns.size());

int ColumnCount(bool groupInterval) {
    return groupInterval ? int(kDiscoveryColumns.size()) : kDiscoveryGroupIntervalColumn;
}

} // namespace

std::vector<Column> SwitchColumns(bool groupInterval) {
    std::vector<Column> columns;
    for (int i = 0; i < ColumnCount(groupInterval); ++i) {
        columns.push_back({kDiscoveryColumns[size_t(i)].header, kFields[i].key, kFields[i].type});
    }
    return columns;
}

std::vector<Cell> SwitchCells(const SwitchRecord& record, bool groupInterval) {
    std::vector<Cell> cells;
    for (int i = 0; i < ColumnCount(groupInterval); ++i) {
        // Every cell shows the Discovery List's own text; Boolean and Integer cells also carry a
        // value for scripts, which is empty when the switch reported nothing.
        const std::string shown = DiscoveryCellText(record, i);
        switch (kFields[i].type) {
        case ColumnType::Text:
            cells.emplace_back(shown);
            break;
        case ColumnType::Boolean:
            // For example, kDhcpStateOff gives "false", kDhcpStateNotReported gives "", and any
            // other state gives "true".
            cells.emplace_back(shown, record.dhcpState == kDhcpStateNotReported ? ""
                                      : record.dhcpState == kDhcpStateOff       ? "false"
                                                                                : "true");
            break;
        case ColumnType::Integer:
            cells.emplace_back(shown, record.groupInterval == kGroupIntervalNotReported
                                          ? ""
                                          : std::to_string(record.groupInterval));
            break;
        }
    }
    return cells;
}

bool ReportsSettings(const SwitchRecord& record) {
    // A switch recorded without its attributes has no settings to keep.
    return record.protocolVersion == kProtocolVersion &&
           record.firmwareState != kFirmwareStateNotConfigurable;
}

SwitchSettings SettingsOf(const SwitchRecord& record) {
    SwitchSettings settings;
    settings.mac = FieldText(record.macText);
    settings.ip = FieldText(record.ipText);
    settings.mask = FieldText(record.subnetMaskText);
    settings.gateway = FieldText(record.gatewayText);
    settings.trapIp = FieldText(record.trapIpText);
    // Only the two free-text fields go through text::ValidUtf8 before they are kept; the address
    // texts are taken as they are.
    settings.systemName = text::ValidUtf8(FieldText(record.systemName));
    settings.location = text::ValidUtf8(FieldText(record.location));
    // This follows the same rule as the Boolean cell: off and not reported both count as no DHCP,
    // and every other state counts as on.
    settings.dhcp = record.dhcpState != kDhcpStateOff && record.dhcpState != kDhcpStateNotReported;
    return settings;
}

} // namespace nelumo::cli
