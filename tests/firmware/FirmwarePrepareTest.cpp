// Preparing the upgrade of a Monitor List switch: the duplicate-address test, the
// workstation's addresses, and the target recorded for the window.
#include "UpgradeFixture.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::Ip;
using test::Shown;

const char* const kNoSubnetText = "No address of this workstation is in the switch's subnet.\n"
                                  "The firmware will probably not reach it.\nUpgrade anyway?";

struct FirmwarePrepareTest : ::testing::Test, test::UpgradeFixture {
    FirmwarePrepareTest() { Monitor("02005e000006", "198.51.100.6"); }

    int Prepare(int slot) {
        return upgrade.PrepareUpgrade(TargetRef{ListOrigin::Monitor, slot, {}});
    }
    void ExpectNoTarget() {
        EXPECT_EQ(upgrade.context.TargetMacText(), "");
        EXPECT_EQ(upgrade.context.TargetAddress(), 0u);
    }
};

TEST_F(FirmwarePrepareTest, RecordsTheTargetsMacAndAddressAndKeepsTheLastPath) {
    upgrade.context.SetFirmwarePath("/srv/firmware/last.hex");
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    EXPECT_EQ(Prepare(slot), 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(upgrade.context.TargetMacText(), "02005e000007");
    EXPECT_EQ(upgrade.context.TargetAddress(), Ip("198.51.100.7"));
    EXPECT_EQ(upgrade.context.FirmwarePath(), "/srv/firmware/last.hex");
    EXPECT_TRUE(shared.log.empty()); // nothing is sent yet
}

TEST_F(FirmwarePrepareTest, TwoMonitoredSwitchesWithTheTargetsAddressRefuseEither) {
    const int first = Monitor(test::kTargetMac, test::kTargetIp);
    const int second = Monitor("02005e000009", test::kTargetIp);
    for (const int slot : {first, second}) {
        boxes.shown.clear();
        EXPECT_EQ(Prepare(slot), 0);
        EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Duplicate IP address."});
        ExpectNoTarget();
    }
    EXPECT_EQ(interfaceReads, 0);
}

TEST_F(FirmwarePrepareTest, AnotherSwitchWithTheAddressInTheDiscoveryListDoesNotCount) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    DeviceEntry stranger = test::AnsweredSwitch("02005e000009", test::kTargetIp);
    tables.discoveryTable.slots[0] = stranger;
    lists.ShowDiscoveryRow(0);
    EXPECT_EQ(Prepare(slot), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirmwarePrepareTest, UnreadableInterfacesShowTheErrorCodeUnderTheProgramsTitle) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    interfaceError = 24;
    EXPECT_EQ(Prepare(slot), -1);
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Tarvex Nelumo [warning] Error 24"});
    ExpectNoTarget();
}

TEST_F(FirmwarePrepareTest, ASwitchInNoLocalSubnetAsksFirst) {
    struct Case {
        const char* name;
        std::vector<LocalInterface> interfaces;
        MessageResult answer;
        int result;
    } cases[] = {
        {"answered No", test::Workstation(), MessageResult::No, 0},
        {"answered Yes", test::Workstation(), MessageResult::Yes, 1},
        {"loopback only, answered Yes", {test::Workstation()[0]}, MessageResult::Yes, 1},
    };
    const int slot = Monitor("02005e00000a", "203.0.113.10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrade.context.Clear();
        boxes.shown.clear();
        interfaces = c.interfaces;
        boxes.answers = {c.answer};
        EXPECT_EQ(Prepare(slot), c.result);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Warning");
        EXPECT_EQ(boxes.shown[0].text, kNoSubnetText);
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNo);
        if (c.result == 1) {
            EXPECT_EQ(upgrade.context.TargetMacText(), "02005e00000a");
            EXPECT_EQ(upgrade.context.TargetAddress(), Ip("203.0.113.10"));
        } else {
            ExpectNoTarget();
        }
    }
}

TEST_F(FirmwarePrepareTest, AnyInterfaceWhoseSubnetHoldsTheSwitchWillDo) {
    interfaces.push_back(test::Interface("eth1", "203.0.113.1", "255.255.255.0"));
    const int slot = Monitor("02005e00000a", "203.0.113.10");
    EXPECT_EQ(Prepare(slot), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirmwarePrepareTest, EventLinesNameTheSwitchAndCapabilitiesAreReadAsTheyStandNow) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    ASSERT_EQ(Prepare(slot), 1);
    upgrade.LogUpgradeEvent("Flash write failed");
    const std::vector<uint8_t> log = test::ReadBytes(cfg.file("syslog.log"));
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "07/04/2006 18:05:09 198.51.100.7 Flash write failed \r\n");
    EXPECT_EQ(upgrade.TargetCapabilityWord3(), 0u);
    tables.monitorTable.slots[size_t(slot)].capabilities[3] = 0x20000000;
    EXPECT_EQ(upgrade.TargetCapabilityWord3(), 0x20000000u);
}

} // namespace
} // namespace nelumo
