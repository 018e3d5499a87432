/*
 * Checks the column layout of both device lists and the version text of a single switch record.
 * The first test builds a DeviceRows over an empty DeviceTable for each list kind and each
 * multicast setting. It flattens the columns with Describe and compares them against a leading
 * part of the full layout. The second test sets the three version fields of a zeroed SwitchRecord
 * and checks the string that VersionText returns.
 */
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace nelumo::test {
namespace {

// Turns each column into one "header/width/alignment" string so a whole layout can be compared
// with one EXPECT_EQ; any alignment that is neither Centre nor Left prints as "right".
std::vector<std::string> Describe(const ListContent& list) {
    std::vector<std::string> columns;
    for (int i = 0; i < list.ColumnCount(); ++i) {
        const ListColumn column = list.Column(i);
        const char* alignment = column.alignment == ColumnAlignment::Centre ? "centre"
                                : column.alignment == ColumnAlignment::Left ? "left"
                                                                            : "right";
        columns.push_back(column.header + "/" + std::to_string(column.width) + "/" + alignment);
    }
    return columns;
}

TEST(DeviceColumnsTest, HeadersWidthsAndAlignmentsFollowTheGroupFeature) {
    const std::vector<std::string> discovery = {
        "MAC Address/100/centre", "IP Address/100/left",    "Protocol Version/100/left",
        "Product Name/100/left",  "System Name/100/left",   "DHCP/100/left",
        "Location/100/left",      "Trap IP/100/left",       "Subnet Mask/100/left",
        "Gateway/100/left",       "Group Interval/100/left"};
    const std::vector<std::string> monitor = {"Status/50/centre",      "IP Address/80/left",
                                              "MAC Address/100/left",  "Protocol Version/100/left",
                                              "Product Name/100/left", "System Name/100/left",
                                              "DHCP/100/left",         "Location/100/left",
                                              "Trap IP/100/left",      "Subnet Mask/100/left",
                                              "Gateway/100/left",      "Group Interval/100/left"};
    // Only multicast value 1 keeps the trailing Group Interval column in both lists; 0 and 2 each
    // drop exactly that one, so discovery goes from 11 to 10 columns and monitor from 12 to 11.
    const struct {
        int multicastOnOff;
        size_t discoveryColumns;
        size_t monitorColumns;
    } kCases[] = {{1, 11, 12}, {0, 10, 11}, {2, 10, 11}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.multicastOnOff);
        EcfSettings settings;
        settings.multicast_interface_on_off = c.multicastOnOff;
        DeviceTable table;
        const DeviceRows discoveryList(MainList::Discovery, table, settings);
        const DeviceRows monitorList(MainList::Monitor, table, settings);
        // The expected layouts are prefixes of the full vectors above, so a setting can only cut
        // columns off the end, never from the middle.
        EXPECT_EQ(Describe(discoveryList),
                  std::vector(discovery.begin(), discovery.begin() + long(c.discoveryColumns)));
        EXPECT_EQ(Describe(monitorList),
                  std::vector(monitor.begin(), monitor.begin() + long(c.monitorColumns)));
    }
}

TEST(DeviceColumnsTest, VersionTextShowsTheMinorVersionInHex) {
    // The protocol and interface numbers print in decimal and the minor number in lower-case hex,
    // each padded to at least three digits without truncating wider values: 0x1A gives "01a", 12
    // gives "012", 1000 stays "1000" and 0xFFFF gives "ffff".
    const struct {
        uint16_t protocol, minor, interface;
        const char* text;
    } kCases[] = {
        {2, 1, 3, "2.001.003"},         {2, 0x1A, 12, "2.01a.012"},
        {1, 0x100, 1000, "1.100.1000"}, {65535, 0xFFFF, 65535, "65535.ffff.65535"},
        {0, 0, 0, "0.000.000"},
    };
    for (const auto& c : kCases) {
        SwitchRecord entry{};
        entry.protocolVersion = c.protocol;
        entry.minorVersion = c.minor;
        entry.interfaceVersion = c.interface;
        EXPECT_EQ(VersionText(entry), c.text);
    }
}

} // namespace
} // namespace nelumo::test
