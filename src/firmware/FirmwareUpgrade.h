#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "devices/TargetRef.h"
#include "firmware/TftpTransfer.h"
#include "firmware/UpgradeContext.h"
#include "firmware/UpgradeResultCheck.h"
#include "net/LocalInterfaces.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo {

inline constexpr const char* kTriggerFailedText = "Trigger failed";
inline constexpr const char* kFirmwareNotFoundMessage = "Firmware file not found";
inline constexpr const char* kFirmwarePathTooLongMessage =
    "The firmware path is too long.\nChoose a file whose path has at most 127 characters.";
inline constexpr const char* kFirmwareTooLargeMessage =
    "The firmware file is too large.\nA file must be smaller than 33553920 bytes.";
inline constexpr const char* kNoSubnetQuestion =
    "No address of this workstation is in the switch's subnet.\nThe firmware will probably "
    "not reach it.\nUpgrade anyway?";
inline constexpr int kTriggerWaitMs = 2000;

// What the checks before the Firmware Upgrade window found.
enum class UpgradeCheck {
    Ready,               // the window may open
    NoLocalSubnet,       // no address of the workstation is in the switch's subnet: ask first
    Refused,             // two monitored switches share the address (told)
    AddressesUnreadable, // the workstation's addresses could not be read (told)
};
// The question of NoLocalSubnet, Yes to go on.
MessageBoxRequest NoSubnetQuestion();

// The firmware upgrade of one switch of the Monitor List, except its window: preparing it,
// the Start button's trigger exchange, the event log lines and the result check. The
// records live as long as the program: the firmware path of the last upgrade is offered
// again, and the write request's arming carries over.
class FirmwareUpgrade {
public:
    using InterfaceList = std::function<bool(std::vector<LocalInterface>& out, int& errorCode)>;
    // Appends a firmware line to the event log: the switch's address and the event's text.
    using LogLine = std::function<void(std::string_view ipText, std::string_view text)>;

    FirmwareUpgrade(DeviceTables& tables, Sockets& sockets, DeviceLists& lists,
                    ProtocolState& protocolState, const EcfSettings& settings, LogLine logLine,
                    Notices& notices, Timers& timers,
                    InterfaceList listInterfaces = ListLocalInterfaces);

    // After the launcher chose a Monitor List switch: refuses a switch whose address two
    // monitored switches share, and reads the workstation's addresses to see whether one
    // shares the switch's subnet.
    UpgradeCheck CheckUpgrade(const TargetRef& target);
    // Records the switch as the one being upgraded; then the window opens.
    void BeginUpgrade(const TargetRef& target);

    // The Start button, after the window's fields were read. Renews the group membership,
    // checks the password and the file, sends the trigger and waits two seconds for its
    // acknowledgement; then startTransfer runs when it came. setState shows the Upgrade State
    // text; finished(true) when a transfer runs, finished(false) when the window may start
    // again.
    struct StartSteps {
        std::function<void(std::string_view)> setState;
        std::function<int()> startTransfer;
        std::function<void(bool transferring)> finished;
    };
    void OnStart(const std::string& password, const std::string& path, StartSteps steps);
    // The window closes: the steps of a Start still under way (the re-join, the trigger, the
    // wait for its acknowledgement) do nothing when they come due, since they would act on
    // a window that is gone.
    void CancelStart();

    // One firmware line in the event log, about the switch being upgraded.
    void LogUpgradeEvent(std::string_view text);
    // The fourth capability word of the target's record as it stands now, found by the
    // target's address.
    uint32_t TargetCapabilityWord3();
    // The receive dispatcher's part of the upgrade.
    std::string TargetMacText() const { return std::string(context.TargetMacText()); }

    UpgradeContext context;
    TftpTransfer transfer;
    UpgradeResultCheck resultCheck;

private:
    void SendTrigger(const std::string& password, StartSteps steps);
    void AfterTriggerWait(StartSteps steps);

    DeviceTables& tables_;
    DeviceLists& lists_;
    Sockets& sockets_;
    ProtocolState& protocolState_;
    const EcfSettings& settings_;
    LogLine logLine_;
    Notices& notices_;
    Timers& timers_;
    InterfaceList listInterfaces_;
    uint32_t targetCapabilityWord3_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace nelumo
