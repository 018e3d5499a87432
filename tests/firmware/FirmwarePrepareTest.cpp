// Preparing the upgrade of a Monitor List switch: the duplicate-address test, the
// workstation's addresses, and the target recorded for the window.
#include "UpgradeFixture.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::Ip;
using test::Shown;

// The exact question text the no-subnet warning must carry, compared character for character with
// the request's text, including both line breaks.
const char* const kNoSubnetText = "No address of this workstation is in the switch's subnet.\n"
                                  "The firmware will probably not reach it.\nUpgrade anyway?";

struct FirmwarePrepareTest : ::testing::Test, test::UpgradeFixture {
    FirmwarePrepareTest() { Monitor("02005e000006", "198.51.100.6"); }

    // Builds a reference to a slot of the Monitor list; the third member is left empty.
    static TargetRef Target(int slot) { return TargetRef{ListOrigin::Monitor, slot, {}}; }
    // The check, and its box as the window posts it.
    Expected<UpgradeCheck, Outcome> Check(int slot) {
        // Posts a box only when the check fails and its outcome maps to a notice; Ready and
        // NoLocalSubnet are values, not errors, so they post nothing. The result is returned
        // unchanged, so a test can read either the value or the error.
        Expected<UpgradeCheck, Outcome> checked = upgrade.CheckUpgrade(Target(slot));
        if (!checked) {
            if (const std::optional<Notice> box = NoticeOf(checked.error())) {
                boxes.Post(*box);
            }
        }
        return checked;
    }
    // A check alone must never begin a run: after any check there is still no latest run.
    void ExpectNoTarget() { EXPECT_EQ(upgrade.LatestRun(), nullptr); }
};

TEST_F(FirmwarePrepareTest, RecordsTheTargetsMacAndAddressAndKeepsTheLastPath) {
    // The run for slot 0 holds a firmware path; the run begun later for another switch must
    // inherit it.
    upgrade.BeginUpgrade(Target(0)).SetFirmwarePath("/srv/firmware/last.hex");
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    EXPECT_EQ(*Check(slot), UpgradeCheck::Ready);
    EXPECT_TRUE(boxes.shown.empty());
    // Without OtherRuns::Keep, beginning a run replaces every other run, which is why slot 0's
    // switch is no longer a target afterwards.
    const UpgradeRun& begun = upgrade.BeginUpgrade(Target(slot));
    EXPECT_EQ(upgrade.LatestRun(), &begun);
    EXPECT_EQ(begun.TargetMacText(), "02005e000007");
    EXPECT_EQ(begun.TargetAddress(), Ip("198.51.100.7"));
    EXPECT_EQ(begun.FirmwarePath(), "/srv/firmware/last.hex");
    EXPECT_EQ(begun.Stage(), UpgradeStage::Ready);
    // Beginning a run neither drops nor joins the group and sends nothing.
    EXPECT_TRUE(shared.log.empty()); // nothing is sent yet
    // The window's single upgrade: the run before gave way.
    EXPECT_FALSE(upgrade.IsTarget("02005e000006"));
    EXPECT_TRUE(upgrade.IsTarget("02005e000007"));
}

TEST_F(FirmwarePrepareTest, RunsForSeveralSwitchesKeepTheirOwnState) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    // With OtherRuns::Keep two runs coexist, and each event is routed by MAC text to its own
    // switch's run only.
    UpgradeRun& first = upgrade.BeginUpgrade(Target(0), OtherRuns::Keep);
    UpgradeRun& second = upgrade.BeginUpgrade(Target(slot), OtherRuns::Keep);
    upgrade.OnTriggerAcknowledged("02005e000007");
    upgrade.OnRediscovered("02005e000006");
    EXPECT_EQ(first.TriggerAcknowledged(), 0);
    EXPECT_EQ(first.Rediscovered(), 1);
    EXPECT_EQ(second.TriggerAcknowledged(), 1);
    EXPECT_EQ(second.Rediscovered(), 0);
    // A new run for a switch replaces that switch's run only.
    UpgradeRun& again = upgrade.BeginUpgrade(Target(slot), OtherRuns::Keep);
    EXPECT_EQ(again.TriggerAcknowledged(), 0);
    EXPECT_TRUE(upgrade.IsTarget("02005e000006"));
    EXPECT_EQ(upgrade.LatestRun(), &again);
}

TEST_F(FirmwarePrepareTest, TwoMonitoredSwitchesWithTheTargetsAddressRefuseEither) {
    const int first = Monitor(test::kTargetMac, test::kTargetIp);
    const int second = Monitor("02005e000009", test::kTargetIp);
    for (const int slot : {first, second}) {
        // Cleared on each pass so that each check's box is counted alone.
        boxes.shown.clear();
        EXPECT_EQ(Check(slot).error(), Outcome::Refused(CheckId::UpgradeAddressShared));
        EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Duplicate IP address."});
        ExpectNoTarget();
    }
    // The duplicate address is refused before the workstation's interfaces are read.
    EXPECT_EQ(interfaceReads, 0);
}

TEST_F(FirmwarePrepareTest, AnotherSwitchWithTheAddressInTheDiscoveryListDoesNotCount) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    DeviceEntry stranger = test::AnsweredSwitch("02005e000009", test::kTargetIp);
    // Only Monitor list entries count as duplicates; a discovery entry at the same address leaves
    // the check Ready.
    lists.AppendDiscovery(RecordOf(stranger));
    EXPECT_EQ(*Check(slot), UpgradeCheck::Ready);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirmwarePrepareTest, UnreadableInterfacesShowTheErrorCodeUnderTheProgramsTitle) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    // Any failure to read the interfaces becomes a local failure carrying its code, shown under
    // the program's title as a warning rather than an error.
    interfaceError = 24;
    EXPECT_EQ(Check(slot).error(), Outcome::Local(LocalFailure::InterfacesUnreadable, {}, 24));
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Tarvex Nelumo [warning] Error 24"});
    ExpectNoTarget();
}

// The window asks the question (MainWindowTest); here that it is to be asked, and its words.
TEST_F(FirmwarePrepareTest, ASwitchInNoLocalSubnetIsAskedAbout) {
    const int slot = Monitor("02005e00000a", "203.0.113.10");
    for (const auto& interfacesNow :
         {test::Workstation(), std::vector<LocalInterface>{test::Workstation()[0]}}) {
        interfaces = interfacesNow;
        EXPECT_EQ(*Check(slot), UpgradeCheck::NoLocalSubnet);
        EXPECT_TRUE(boxes.shown.empty());
        ExpectNoTarget();
    }
    const MessageBoxRequest question = NoSubnetQuestion();
    EXPECT_EQ(question.caption, "Warning");
    EXPECT_EQ(question.text, kNoSubnetText);
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
}

TEST_F(FirmwarePrepareTest, AnyInterfaceWhoseSubnetHoldsTheSwitchWillDo) {
    interfaces.push_back(test::Interface("eth1", "203.0.113.1", "255.255.255.0"));
    const int slot = Monitor("02005e00000a", "203.0.113.10");
    EXPECT_EQ(*Check(slot), UpgradeCheck::Ready);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirmwarePrepareTest, EventLinesNameTheSwitchAndCapabilitiesAreReadAsTheyStandNow) {
    const int slot = Monitor(test::kTargetMac, test::kTargetIp);
    UpgradeRun& begun = upgrade.BeginUpgrade(Target(slot));
    // The event line is the fixture clock's date and time, the target's address, the text, a space
    // and CRLF.
    begun.LogUpgradeEvent("Flash write failed");
    const std::vector<uint8_t> log = test::ReadBytes(cfg.file("syslog.log"));
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "07/04/2006 18:05:09 198.51.100.7 Flash write failed \r\n");
    EXPECT_EQ(begun.TargetCapabilityWord3(), 0u);
    // The capability word is read from the monitor table at each call, not stored when the run
    // began, so an edit made afterwards shows at once.
    tables.monitorTable.Edit(slot, [&](SwitchRecord& held) { held.capabilities[3] = 0x20000000; });
    EXPECT_EQ(begun.TargetCapabilityWord3(), 0x20000000u);
}

} // namespace
} // namespace nelumo
