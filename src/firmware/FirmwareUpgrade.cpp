#include "firmware/FirmwareUpgrade.h"

#include "settings/AddressChecks.h"

#include <algorithm>
#include <mutex>

namespace nelumo {

FirmwareUpgrade::FirmwareUpgrade(const UpgradeServices& services, DeviceTables& tables,
                                 InterfaceList listInterfaces)
    : services_(services), tables_(tables), listInterfaces_(std::move(listInterfaces)) {}

FirmwareUpgrade::~FirmwareUpgrade() = default;

Expected<UpgradeCheck, Outcome> FirmwareUpgrade::CheckUpgrade(const TargetRef& target) {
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
        return Fail(Outcome::Refused(CheckId::UpgradeAddressShared));
    }
    std::vector<LocalInterface> interfaces;
    int errorCode = 0;
    if (!listInterfaces_(interfaces, errorCode)) {
        return Fail(Outcome::Local(LocalFailure::InterfacesUnreadable, {}, errorCode));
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

UpgradeRun& FirmwareUpgrade::BeginUpgrade(const TargetRef& target, OtherRuns others) {
    const SwitchRecord entry = services_.lists.MonitorRecord(target.index).value_or(SwitchRecord{});
    // Runs side by side carry nothing over from one another: the run before may be
    // transferring on its own thread while this one begins.
    const bool beside = others == OtherRuns::Keep;
    auto run =
        std::make_unique<UpgradeRun>(services_, entry, beside ? nullptr : LatestRun(), beside);
    const std::string_view mac = run->TargetMacText();
    // One run per switch; the window's single upgrade ends the others too.
    std::erase_if(runs_, [&](const std::unique_ptr<UpgradeRun>& other) {
        return others == OtherRuns::End || (!mac.empty() && other->TargetMacText() == mac);
    });
    runs_.push_back(std::move(run));
    return *runs_.back();
}

UpgradeRun* FirmwareUpgrade::RunOf(std::string_view macText) const {
    if (macText.empty()) {
        return nullptr;
    }
    const auto found = std::find_if(runs_.begin(), runs_.end(), [&](const auto& run) {
        return run->TargetMacText() == macText;
    });
    return found == runs_.end() ? nullptr : found->get();
}

bool FirmwareUpgrade::IsTarget(std::string_view macText) const {
    return RunOf(macText) != nullptr;
}

void FirmwareUpgrade::OnTriggerAcknowledged(std::string_view macText) {
    if (UpgradeRun* run = RunOf(macText)) {
        run->OnTriggerAcknowledged();
    }
}

void FirmwareUpgrade::OnStatusReply(std::string_view macText, uint16_t status) {
    if (UpgradeRun* run = RunOf(macText)) {
        run->OnStatusReply(status);
    }
}

void FirmwareUpgrade::OnRediscovered(std::string_view macText) {
    if (UpgradeRun* run = RunOf(macText)) {
        run->OnRediscovered();
    }
}

void FirmwareUpgrade::Clear() {
    runs_.clear();
}

} // namespace nelumo
