#pragma once

#include "devices/DeviceTable.h"
#include "devices/TargetRef.h"
#include "firmware/UpgradeRun.h"
#include "net/LocalInterfaces.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "platform/MessageBox.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace nelumo {

inline constexpr const char* kNoSubnetQuestion =
    "No address of this workstation is in the switch's subnet.\nThe firmware will probably "
    "not reach it.\nUpgrade anyway?";

// Whether the workstation shares the switch's subnet.
enum class UpgradeCheck {
    Ready,         // the upgrade may begin
    NoLocalSubnet, // no address of the workstation is in the switch's subnet: ask first
};
// The question of NoLocalSubnet, Yes to go on.
MessageBoxRequest NoSubnetQuestion();

// Whether other runs go on when one begins.
enum class OtherRuns {
    End,  // the window's and the command line's single upgrade: the run before gives way
    Keep, // runs for several switches side by side
};

// The station's firmware upgrades: the checks before one begins, the runs (one per switch
// being upgraded, the newest last), and the receive dispatcher's part, which hands what a
// switch answered to its run.
class FirmwareUpgrade {
public:
    using InterfaceList = std::function<bool(std::vector<LocalInterface>& out, int& errorCode)>;

    FirmwareUpgrade(const UpgradeServices& services, DeviceTables& tables,
                    InterfaceList listInterfaces = ListLocalInterfaces);
    ~FirmwareUpgrade();
    FirmwareUpgrade(const FirmwareUpgrade&) = delete;
    FirmwareUpgrade& operator=(const FirmwareUpgrade&) = delete;

    // After the launcher chose a Monitor List switch: refuses a switch whose address two
    // monitored switches share, and reads the workstation's addresses to see whether one
    // shares the switch's subnet.
    Expected<UpgradeCheck, Outcome> CheckUpgrade(const TargetRef& target);
    // Begins the upgrade of the switch: its run, which takes over the firmware path and the
    // write-request arming of the run before it, unless runs go on side by side (Keep).
    UpgradeRun& BeginUpgrade(const TargetRef& target, OtherRuns others = OtherRuns::End);
    // The newest run; none before the first.
    UpgradeRun* LatestRun() { return runs_.empty() ? nullptr : runs_.back().get(); }

    // The receive dispatcher's part, by the MAC text of the reply.
    bool IsTarget(std::string_view macText) const;
    void OnTriggerAcknowledged(std::string_view macText);
    void OnStatusReply(std::string_view macText, uint16_t status);
    void OnRediscovered(std::string_view macText);

    // Every run ends and nothing carries over, as at the start of the program.
    void Clear();

private:
    UpgradeRun* RunOf(std::string_view macText) const;

    UpgradeServices services_;
    DeviceTables& tables_;
    InterfaceList listInterfaces_;
    std::vector<std::unique_ptr<UpgradeRun>> runs_;
};

} // namespace nelumo
