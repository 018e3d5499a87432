#include "firmware/FirmwareUpgrade.h"

#include "files/FileIo.h"
#include "firmware/TftpConstants.h"
#include "protocol/AttributeCodec.h"
#include "protocol/Commands.h"
#include "protocol/FieldLimits.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"
#include "settings/AddressChecks.h"

#include <cstring>
#include <mutex>

namespace nelumo {

namespace {

template <typename Step>
std::function<void()> Guarded(const std::shared_ptr<int>& alive, Step step) {
    return [weak = std::weak_ptr<int>(alive), step] {
        if (weak.lock()) {
            step();
        }
    };
}

} // namespace

FirmwareUpgrade::FirmwareUpgrade(DeviceTables& tables, Sockets& sockets, DeviceLists& lists,
                                 ProtocolState& protocolState, const EcfSettings& settings,
                                 LogLine logLine, Notices& notices, Timers& timers,
                                 InterfaceList listInterfaces)
    : resultCheck(context, sockets, lists, settings, notices, timers), tables_(tables),
      lists_(lists), sockets_(sockets), protocolState_(protocolState), settings_(settings),
      logLine_(std::move(logLine)), notices_(notices), timers_(timers),
      listInterfaces_(std::move(listInterfaces)) {}

UpgradeCheck FirmwareUpgrade::CheckUpgrade(const TargetRef& target) {
    SwitchRecord entry{};
    int sharing = 0;
    {
        const std::lock_guard lock(tables_.monitorLock);
        if (const SwitchRecord* slot = tables_.monitorTable.Find(target.index)) {
            entry = *slot;
        }
        sharing = tables_.monitorTable.CountWithAddress(entry.ipAddress);
    }
    if (sharing >= 2) {
        notices_.Error(kDuplicateIpMessage);
        return UpgradeCheck::Refused;
    }
    std::vector<LocalInterface> interfaces;
    int errorCode = 0;
    if (!listInterfaces_(interfaces, errorCode)) {
        notices_.Post(ApplicationNotice("Error " + std::to_string(errorCode)));
        return UpgradeCheck::AddressesUnreadable;
    }
    // The transfer leaves by the route to the switch; without an address in its subnet
    // the switch will most likely not hear it.
    if (InterfaceForSubnet(interfaces, entry.ipAddress) == nullptr) {
        return UpgradeCheck::NoLocalSubnet;
    }
    return UpgradeCheck::Ready;
}

MessageBoxRequest NoSubnetQuestion() {
    return MessageBoxRequest{"Warning", kNoSubnetQuestion, MessageIcon::Warning,
                             MessageButtons::YesNo};
}

void FirmwareUpgrade::BeginUpgrade(const TargetRef& target) {
    const SwitchRecord entry = lists_.MonitorRecord(target.index).value_or(SwitchRecord{});
    targetCapabilityWord3_ = entry.capabilities[3];
    context.SetTargetMacText(FieldText(entry.macText));
    context.SetTargetAddress(entry.ipAddress);
}

void FirmwareUpgrade::OnStart(const std::string& password, const std::string& path,
                              StartSteps steps) {
    steps.setState(kWaitText);
    sockets_.RejoinGroup(Guarded(alive_, [this, password, path, steps] {
        if (password.empty() || password.size() > kMaxFieldLength) {
            notices_.Error(kPasswordLengthMessage);
            steps.finished(false);
            return;
        }
        if (path.size() >= UpgradeContext::kPathSize) {
            notices_.Error(kFirmwarePathTooLongMessage);
            steps.finished(false);
            return;
        }
        // The file as it is now is the one the transfer sends.
        files::FileIdentity file;
        if (!files::IdentifyRegularFile(path, file)) {
            notices_.Error(kFirmwareNotFoundMessage);
            steps.finished(false);
            return;
        }
        // Block numbers are 16-bit: a larger file would wrap them.
        if (file.size >= kFirmwareSizeLimit) {
            notices_.Error(kFirmwareTooLargeMessage);
            steps.finished(false);
            return;
        }
        context.SetFirmwarePath(path);
        context.SetFirmwareFile(file);
        SendTrigger(password, steps);
    }));
}

void FirmwareUpgrade::CancelStart() {
    // Pending steps hold the old token only weakly.
    alive_ = std::make_shared<int>(0);
}

void FirmwareUpgrade::SendTrigger(const std::string& password, StartSteps steps) {
    PacketHeader header = RequestHeader(CMD_UPGRADE_TRIGGER, settings_.headerTag);
    ParseHexText(context.TargetMacText().substr(0, 2 * sizeof header.mac), header.mac);
    header.sequence = protocolState_.SequenceCounter();
    uint8_t datagram[kHeaderSize + kAttributeHeaderSize + kMaxFieldLength] = {};
    WriteHeader(header, datagram);
    const size_t length = kHeaderSize + EncodePasswordAttribute(datagram + kHeaderSize,
                                                                password.data(), password.size());
    context.SetTriggerAcknowledged(0);
    const bool sent = sockets_.unicastSocket().SendTo(context.TargetAddress(), settings_.agentPort,
                                                      datagram, length);
    explicit_bzero(datagram, sizeof datagram);
    if (!sent) {
        notices_.Error("Upgrade trigger send error");
        steps.finished(false);
        return;
    }
    // The answer arrives on the window's thread meanwhile.
    timers_.SingleShot(kTriggerWaitMs, Guarded(alive_, [this, steps] { AfterTriggerWait(steps); }));
}

void FirmwareUpgrade::AfterTriggerWait(StartSteps steps) {
    if (context.TriggerAcknowledged() != UpgradeContext::kSet) {
        steps.setState(kTriggerFailedText);
        steps.finished(false);
        return;
    }
    const bool started = steps.startTransfer() == 0;
    if (!started) {
        context.SetTriggerAcknowledged(0);
    }
    steps.setState(kWaitText);
    steps.finished(started);
}

void FirmwareUpgrade::LogUpgradeEvent(std::string_view text) {
    char address[kDottedTextSize];
    FormatIpText(context.TargetAddress(), address);
    logLine_(address, text);
}

uint32_t FirmwareUpgrade::TargetCapabilityWord3() {
    // The switch is found by its address: the Monitor List may have changed since the window
    // opened. One that has left it is judged by what it reported when the upgrade began.
    char ipText[kDottedTextSize];
    FormatIpText(context.TargetAddress(), ipText);
    const std::optional<int> slot = lists_.FindMonitorSlot(ipText, MatchBy::Ip);
    const std::optional<SwitchRecord> record = slot ? lists_.MonitorRecord(*slot) : std::nullopt;
    return record ? record->capabilities[3] : targetCapabilityWord3_;
}

} // namespace nelumo
