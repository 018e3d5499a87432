// The launchers of the four device commands: which switch they pick, what they refuse and
// what the operator reads.
#include "config/ConfigFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace nelumo {
namespace {

// A reported switch carrying the protocol and interface versions VersionGate judges.
DeviceEntry Versioned(const char* mac, const char* ip, uint16_t protocol, uint16_t interface) {
    DeviceEntry entry = test::ReportedSwitch(mac, ip);
    entry.protocolVersion = protocol;
    entry.interfaceVersion = interface;
    return entry;
}

// Marked not configurable: settings and password refuse it, while DHCP Refresh opens it, per the
// table below.
DeviceEntry NotConfigurable(const char* mac, const char* ip) {
    DeviceEntry entry = test::ReportedSwitch(mac, ip);
    entry.firmwareState = kFirmwareStateNotConfigurable;
    return entry;
}

// Clears every row first so no earlier selection remains, then selects only the listed rows.
void Select(test::FakeList& list, const std::vector<int>& rows) {
    for (int row = 0; row < list.RowCount(); ++row)
        list.SetSelected(row, false);
    for (int row : rows)
        list.SetSelected(row, true);
}

// Discovery List: 0 an ordinary switch, 1 protocol version 1, 2 not configurable.
// Monitor List: 0 and 1 ordinary, 2 protocol version 1, 3 interface version 4, 4 interface
// version 2, 5 not configurable.
struct LaunchFixture : test::ConfigFixture {
    // Slots fill in call order, so the indexes match the layout in the comment above.
    LaunchFixture() {
        Discovered(test::ReportedSwitch("02005e000001", "198.51.100.21"));
        Discovered(Versioned("02005e000002", "198.51.100.22", 1, 1));
        Discovered(NotConfigurable("02005e000003", "198.51.100.23"));
        Monitor(test::ReportedSwitch("02005e000011", "198.51.100.31"));
        Monitor(test::ReportedSwitch("02005e000012", "198.51.100.32"));
        Monitor(Versioned("02005e000013", "198.51.100.33", 1, 3));
        Monitor(Versioned("02005e000014", "198.51.100.34", 2, 4));
        Monitor(Versioned("02005e000015", "198.51.100.35", 2, 2));
        Monitor(NotConfigurable("02005e000016", "198.51.100.36"));
    }

    // What the operator sees: the one box shown, or which switch the dialog opens for.
    std::string Outcome(DeviceCommand command) {
        // Cleared so the box count below reflects this launch only.
        boxes.shown.clear();
        // Either the chosen list and slot, or a CheckId naming the refusal.
        const Expected<TargetRef, CheckId> launched = launcher.Launch(command);
        // Copied on both branches, so after a refusal the target still holds the earlier choice.
        target = launcher.Target();
        if (launched) {
            EXPECT_TRUE(boxes.shown.empty());
            return std::string("open ") +
                   (launched->origin == ListOrigin::Discovery ? "discovery " : "monitor ") +
                   std::to_string(launched->index);
        }
        // The launcher returns the refusal without showing it; posting its notice here yields the
        // text the operator would read.
        boxes.Post(CheckNotice(launched.error()));
        EXPECT_EQ(boxes.shown.size(), 1u);
        // Keeps the index below in range if posting showed nothing.
        if (boxes.shown.empty())
            return "nothing";
        const Notice& box = boxes.shown[0];
        // Every refusal of the four launchers is an Error box with the error icon, owned by a
        // window.
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_FALSE(box.ownerless);
        return box.text;
    }
};

// Each case runs the four commands on one fresh fixture. With "one of each", discovery row 0
// outranks monitor row 1 for the first three commands, while Upgrade firmware refuses because it
// needs the Monitor List. DHCP Refresh has its own wording and lower-case version messages, and
// opens not-configurable switches.
TEST(TargetSelection, EachCommandSaysItsOwnWords) {
    const char* const kSelect = "Please select a device.";
    const char* const kOnlyOne = "Only one device can be selected";
    const char* const kProtocol = "Agent protocol version not supported.";
    const char* const kInterface = "Agent interface version not supported.";
    const char* const kMonitorOnly = "Device must be in Monitor List.";
    const char* const kUpload = "Switch cannot be configured.\nPlease upload firmware and retry.";
    const char* const kCannot = "Switch cannot be configured.";
    struct Case {
        const char* name;
        std::vector<int> discoveryRows, monitorRows;
        // Configure settings, Change password, DHCP Refresh, Upgrade firmware.
        std::array<const char*, 4> outcomes;
    } cases[] = {
        {"no selection", {}, {}, {kSelect, kSelect, "Please select one device", kSelect}},
        {"two monitored", {}, {0, 1}, {kOnlyOne, kOnlyOne, kOnlyOne, kOnlyOne}},
        {"two discovered", {0, 2}, {}, {kOnlyOne, kOnlyOne, kOnlyOne, kMonitorOnly}},
        {"one of each",
         {0},
         {1},
         {"open discovery 0", "open discovery 0", "open discovery 0", kMonitorOnly}},
        {"a monitored switch",
         {},
         {1},
         {"open monitor 1", "open monitor 1", "open monitor 1", "open monitor 1"}},
        {"discovered, protocol version 1",
         {1},
         {},
         {kProtocol, kProtocol, "agent protocol version not support", kMonitorOnly}},
        {"monitored, protocol version 1",
         {},
         {2},
         {kProtocol, kProtocol, "agent protocol version not support", kProtocol}},
        {"monitored, interface version 4",
         {},
         {3},
         {kInterface, kInterface, "agent interface version not support", kInterface}},
        {"monitored, interface version 2",
         {},
         {4},
         {"open monitor 4", "open monitor 4", "open monitor 4", "open monitor 4"}},
        {"discovered, not configurable",
         {2},
         {},
         {kUpload, kUpload, "open discovery 2", kMonitorOnly}},
        {"monitored, not configurable",
         {},
         {5},
         {kCannot, kCannot, "open monitor 5", "open monitor 5"}},
    };
    // In the same order as the outcome columns.
    const DeviceCommand commands[] = {DeviceCommand::ConfigureSettings,
                                      DeviceCommand::ChangePassword, DeviceCommand::DhcpRefresh,
                                      DeviceCommand::UpgradeFirmware};
    for (const Case& c : cases) {
        // A fresh fixture per case, so selections and stored row counts never carry over.
        LaunchFixture f;
        Select(f.discoveryList, c.discoveryRows);
        Select(f.monitorList, c.monitorRows);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(i));
            EXPECT_EQ(f.Outcome(commands[i]), c.outcomes[i]);
        }
    }
}

TEST(TargetSelection, AMonitoredSwitchIsFoundByTheAddressItsRowShows) {
    LaunchFixture f;
    // The Monitor List sorted otherwise: row 0 now shows the switch of slot 4.
    f.lists.MonitorRows().Reorder({4, 0, 1, 2, 3, 5});
    SelectOnly(f.monitorList, {0});
    EXPECT_EQ(f.Outcome(DeviceCommand::ConfigureSettings), "open monitor 4");
    EXPECT_EQ(f.TargetEntry().ipAddress, test::Ip("198.51.100.35"));
}

TEST(TargetSelection, TheTargetStaysUntilALauncherRecordsAnother) {
    LaunchFixture f;
    SelectOnly(f.monitorList, {1});
    // Records monitor 1 as the target.
    ASSERT_EQ(f.Outcome(DeviceCommand::ChangePassword), "open monitor 1");
    SelectOnly(f.monitorList, {2});
    // A refused launch leaves the recorded target at monitor 1.
    ASSERT_EQ(f.Outcome(DeviceCommand::ChangePassword), "Agent protocol version not supported.");
    EXPECT_EQ(f.launcher.Target().origin, ListOrigin::Monitor);
    EXPECT_EQ(f.launcher.Target().index, 1);
}

// Configure settings stores the row counts, 6 monitored and 3 discovered. After a seventh switch
// is monitored, the other three commands leave the count at 6. Only another Configure settings
// updates it to 7, even though it is refused for lack of a selection.
TEST(TargetSelection, OnlyConfigureSettingsStoresTheRowCounts) {
    LaunchFixture f;
    SelectOnly(f.monitorList, {1});
    f.Outcome(DeviceCommand::ConfigureSettings);
    EXPECT_EQ(f.launcher.StoredMonitorRows(), 6);
    EXPECT_EQ(f.launcher.StoredDiscoveryRows(), 3);
    f.Monitor(test::ReportedSwitch("02005e000017", "198.51.100.37"));
    for (DeviceCommand command : {DeviceCommand::ChangePassword, DeviceCommand::DhcpRefresh,
                                  DeviceCommand::UpgradeFirmware})
        f.Outcome(command);
    EXPECT_EQ(f.launcher.StoredMonitorRows(), 6);
    // Refused or not, Configure settings stores them first.
    SelectOnly(f.monitorList, {});
    f.Outcome(DeviceCommand::ConfigureSettings);
    EXPECT_EQ(f.launcher.StoredMonitorRows(), 7);
}

// Protocol is judged first: any protocol but 2 gives kVersionOtherProtocol whatever the interface,
// e.g. 1.4 and 3.1. With protocol 2, interface 3 is supported, anything below is older and 4 is
// newer.
TEST(TargetSelection, TheVersionGateJudgesProtocolThenInterface) {
    struct Case {
        uint16_t protocol, interface;
        int verdict;
    } cases[] = {
        {2, 3, kVersionSupported},      {2, 2, kVersionOlderInterface},
        {2, 1, kVersionOlderInterface}, {2, 0, kVersionOlderInterface},
        {2, 4, kVersionNewerInterface}, {1, 3, kVersionOtherProtocol},
        {1, 4, kVersionOtherProtocol},  {3, 1, kVersionOtherProtocol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.protocol) + "." + std::to_string(c.interface));
        test::ConfigFixture f;
        f.Monitor(Versioned("02005e000011", "198.51.100.31", c.protocol, c.interface));
        SelectOnly(f.monitorList, {0});
        // VersionGate is called directly on the lists and selections, with no launcher, and must
        // report slot 0, the only one.
        const GateResult gate = VersionGate(ListOrigin::Monitor, f.lists, f.selections);
        EXPECT_EQ(gate.verdict, c.verdict);
        EXPECT_EQ(gate.index, 0);
    }
}

} // namespace
} // namespace nelumo
