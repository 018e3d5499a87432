/*
 * Drives one switch's firmware upgrade through its stages. Start waits for the group rejoin,
 * checks the password and file, sends the upgrade trigger and waits kTriggerWaitMs for its
 * acknowledgement; StartTransfer then starts the engine and its thread. The engine reports back
 * through this object from the transfer's thread, and those reports reach the front end or the
 * owner's thread through Later, guarded by lifetime_. startSteps_ guards the Start steps so Cancel
 * and Interrupt can drop them, and stage_ decides which late reports still count.
 */
#include "firmware/UpgradeRun.h"

#include "files/FileIo.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpPackets.h"
#include "outcome/Expected.h"
#include "protocol/AttributeCodec.h"
#include "protocol/Commands.h"
#include "protocol/FieldLimits.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"
#include "settings/AddressChecks.h"

#include <cstring>
#include <utility>

namespace nelumo {

namespace {

// The front end of a run that nobody watches (a window that closed): hears everything and
// drops what would have to be handed over.
class NoFeedback final : public UpgradeFeedback {
public:
    // The step is dropped unrun, so nothing a run hands over without a front end ever executes.
    void Later(std::function<void()>) override {}
    void ShowState(std::string_view) override {}
    void ShowProgress(const TransferProgress&) override {}
    void StartEnded(const Outcome&) override {}
    void TransferEnded(const Outcome&) override {}
    void ResultKnown(const Outcome&) override {}
};

// Attach(nullptr) points feedback_ here, so calls through it need no null check.
NoFeedback nobody;

std::unique_ptr<TransferSocket> MakeSocket(const UpgradeServices& services,
                                           std::optional<TransferPeer> peer) {
    // A socket maker in the services wins; otherwise a UdpTransferSocket with the default factory,
    // bound beside the peer when one is given.
    if (services.transferSocket) {
        return services.transferSocket(peer);
    }
    return std::make_unique<UdpTransferSocket>(UdpTransferSocket::Factory{}, peer);
}

// How a transfer that ended by itself ended, as an outcome.
Outcome OutcomeOf(TransferEnd end) {
    // Refused becomes status 0 with no words; None, NoAnswer and any value not listed end as
    // NoAnswer.
    switch (end) {
    case TransferEnd::FileChanged:
        return Outcome::Local(LocalFailure::FirmwareFileChanged);
    case TransferEnd::FileUnreadable:
        return Outcome::Local(LocalFailure::FirmwareFileUnreadable);
    case TransferEnd::Cancelled:
        return Outcome::Cancelled();
    case TransferEnd::Finished:
        return Outcome::Done();
    case TransferEnd::Refused:
        return Outcome::RefusedBySwitch(0);
    case TransferEnd::None:
    case TransferEnd::NoAnswer:
        break;
    }
    return Outcome::NoAnswer();
}

// The checks of Start, before anything is sent; the file's identity when they pass.
Expected<files::FileIdentity, CheckId> CheckStart(const std::string& password,
                                                  const std::string& path) {
    // The password must be 1 to kMaxFieldLength characters; the path must leave room for the zero
    // in the 128-byte field, so 127 characters is the longest accepted.
    if (password.empty() || password.size() > kMaxFieldLength) {
        return Fail(CheckId::PasswordLength);
    }
    if (path.size() >= UpgradeContext::kPathSize) {
        return Fail(CheckId::FirmwarePathTooLong);
    }
    // The file as it is now is the one the transfer sends.
    files::FileIdentity file;
    if (!files::IdentifyRegularFile(path, file)) {
        return Fail(CheckId::FirmwareNotFound);
    }
    // Block numbers are 16-bit: a larger file would wrap them.
    if (file.size >= kFirmwareSizeLimit) {
        return Fail(CheckId::FirmwareTooLarge);
    }
    return file;
}

} // namespace

// The thread's ended callback runs on the transfer's thread, so it only hands OnTransferEnded over
// through Later. With besideOthers the socket takes only datagrams from the target's address at
// kTftpServerPort.
UpgradeRun::UpgradeRun(const UpgradeServices& services, const SwitchRecord& target,
                       const UpgradeRun* previous, bool besideOthers)
    : sockets_(services.sockets), lists_(services.lists), protocolState_(services.protocolState),
      settings_(services.settings), notices_(services.notices), timers_(services.timers),
      logLine_(services.logLine), targetCapabilityWord3_(target.capabilities[3]),
      socket_(MakeSocket(services, besideOthers ? std::optional<TransferPeer>(TransferPeer{
                                                      target.ipAddress, kTftpServerPort})
                                                : std::nullopt)),
      engine_(context_, transfer_, *socket_, threadTimers_, reader_, *this),
      thread_(engine_, *socket_, threadTimers_, [this] { Later([this] { OnTransferEnded(); }); }),
      resultCheck_(context_, sockets_, lists_, settings_, notices_, timers_,
                   [this](const Outcome& outcome) { OnResult(outcome); }) {
    // A following run takes over the earlier run's path and transfer record, but its own socket is
    // not open yet, hence socketOpen is cleared.
    if (previous != nullptr) {
        context_.SetFirmwarePath(previous->FirmwarePath());
        transfer_ = previous->transfer_;
        transfer_.socketOpen = false;
    }
    context_.SetTargetMacText(FieldText(target.macText));
    context_.SetTargetAddress(target.ipAddress);
    engine_.ResetTransfer();
}

void UpgradeRun::Attach(UpgradeFeedback* feedback) {
    feedback_ = feedback != nullptr ? feedback : &nobody;
}

UpgradeRun::~UpgradeRun() {
    // Stop joins the thread first, so the engine is no longer used there when Cancel runs on this
    // thread.
    thread_.Stop();
    engine_.Cancel();
}

void UpgradeRun::Later(std::function<void()> step) {
    // A step handed to the front end does nothing if it runs after this run is gone.
    feedback_->Later(lifetime_.Guard(std::move(step)));
}

void UpgradeRun::Start(const std::string& password, const std::string& path) {
    stage_ = UpgradeStage::Starting;
    // A refusal heard during an earlier Start must not decide this one.
    triggerRefusal_.reset();
    feedback_->ShowState(kWaitText);
    // The checks run only when the rejoin calls back; the lambda holds its own copies of password
    // and path, and startSteps_ lets Cancel or Interrupt drop the step before then.
    sockets_.RejoinGroup(startSteps_.Guard([this, password, path] {
        const Expected<files::FileIdentity, CheckId> file = CheckStart(password, path);
        // A failed check sends nothing and leaves the context's earlier path and file as they
        // were.
        if (!file) {
            EndStart(Outcome::Refused(file.error()));
            return;
        }
        context_.SetFirmwarePath(path);
        context_.SetFirmwareFile(*file);
        SendTrigger(password);
    }));
}

void UpgradeRun::SendTrigger(const std::string& password) {
    PacketHeader header = RequestHeader(CMD_UPGRADE_TRIGGER, settings_.headerTag);
    // Takes two hex digits of the MAC text for each byte of header.mac.
    ParseHexText(context_.TargetMacText().substr(0, 2 * sizeof header.mac), header.mac);
    header.sequence = protocolState_.SequenceCounter();
    // Sized for the header, one attribute header and the longest password CheckStart lets through.
    uint8_t datagram[kHeaderSize + kAttributeHeaderSize + kMaxFieldLength] = {};
    WriteHeader(header, datagram);
    const size_t length = kHeaderSize + EncodePasswordAttribute(datagram + kHeaderSize,
                                                                password.data(), password.size());
    // Cleared before sending, so only an acknowledgement of this trigger sets it.
    context_.SetTriggerAcknowledged(0);
    const bool sent = sockets_.unicastSocket().SendTo(context_.TargetAddress(), settings_.agentPort,
                                                      datagram, length);
    // The password is wiped from the buffer whether or not the send succeeded.
    explicit_bzero(datagram, sizeof datagram);
    if (!sent) {
        EndStart(Outcome::Local(LocalFailure::TriggerSendFailed));
        return;
    }
    // The answer arrives on the owner's thread meanwhile.
    timers_.SingleShot(kTriggerWaitMs, startSteps_.Guard([this] { AfterTriggerWait(); }));
}

void UpgradeRun::AfterTriggerWait() {
    // Without an acknowledgement, a status reply heard while Starting turns into RefusedBySwitch
    // with that status; silence gives NoAnswer.
    if (context_.TriggerAcknowledged() != UpgradeContext::kSet) {
        feedback_->ShowState(kTriggerFailedText);
        EndStart(triggerRefusal_ ? Outcome::RefusedBySwitch(*triggerRefusal_)
                                 : Outcome::NoAnswer());
        return;
    }
    // A nonzero result clears the acknowledgement; whether Start succeeded is still judged below
    // by whether the thread runs.
    if (StartTransfer() != 0) {
        context_.SetTriggerAcknowledged(0);
    }
    feedback_->ShowState(kWaitText);
    // A write request that could not be sent is resent by the request timer: the transfer
    // runs whenever its socket opened. One that did not open was told in a box.
    if (thread_.Running()) {
        stage_ = UpgradeStage::Transferring;
        feedback_->StartEnded(Outcome::Done());
        return;
    }
    EndStart(Outcome::Local(LocalFailure::TransferSocketFailed));
}

int UpgradeRun::StartTransfer() {
    // A transfer that ended by itself may not have been taken back yet.
    thread_.Stop();
    const int result = engine_.StartTransfer();
    // The thread starts only on a running transfer, which AfterTriggerWait reads back through
    // thread_.Running().
    if (engine_.Running()) {
        thread_.Run();
    }
    return result;
}

void UpgradeRun::EndStart(const Outcome& outcome) {
    stage_ = UpgradeStage::Ready;
    feedback_->StartEnded(outcome);
}

void UpgradeRun::OnTransferEnded() {
    // The loop has already left; Stop joins it.
    thread_.Stop();
    // Cancel, EndRefused, Interrupt and Finished have already settled the other stages, so a late
    // report changes nothing.
    if (stage_ != UpgradeStage::Transferring) {
        return;
    }
    // Given up, or stopped by the file: Start may be pressed again.
    stage_ = UpgradeStage::Ready;
    feedback_->TransferEnded(OutcomeOf(engine_.LastEnd()));
}

void UpgradeRun::Cancel() {
    // Pending Start steps are dropped and the thread joined before the engine is touched here.
    startSteps_.End();
    thread_.Stop();
    // When engine_.Cancel returns true the run goes on to the result check instead of back to
    // Ready.
    if (engine_.Cancel()) {
        stage_ = UpgradeStage::Checking;
        resultCheck_.Start();
        return;
    }
    // Checking, Ended and Ready stay as they are.
    if (stage_ == UpgradeStage::Starting || stage_ == UpgradeStage::Transferring) {
        stage_ = UpgradeStage::Ready;
    }
}

void UpgradeRun::EndRefused() {
    thread_.Stop();
    engine_.Cancel();
    engine_.ResetTransfer();
    // Ended makes a later OnTransferEnded return early.
    stage_ = UpgradeStage::Ended;
}

UpgradeRun::Interruption UpgradeRun::Interrupt() {
    // The stage is captured before it becomes Ended; the total is the size of the file Start
    // named.
    Interruption interruption{stage_, false, 0, context_.FirmwareFile().size};
    startSteps_.End();
    thread_.Stop();
    // Read before the cancel clears it: what the switch had taken.
    interruption.sent = context_.BytesSent();
    interruption.complete = engine_.CancelAndTellSwitch();
    stage_ = UpgradeStage::Ended;
    return interruption;
}

void UpgradeRun::OnResult(const Outcome& outcome) {
    stage_ = UpgradeStage::Ended;
    feedback_->ResultKnown(outcome);
}

void UpgradeRun::OnTriggerAcknowledged() {
    context_.SetTriggerAcknowledged(UpgradeContext::kSet);
}

void UpgradeRun::OnStatusReply(uint16_t status) {
    if (stage_ == UpgradeStage::Starting) {
        // Only status replies heard while Starting count; AfterTriggerWait reads one only when no
        // acknowledgement came.
        triggerRefusal_ = status;
    }
}

void UpgradeRun::OnRediscovered() {
    context_.SetRediscovered(UpgradeContext::kSet);
}

void UpgradeRun::LogUpgradeEvent(std::string_view text) {
    char address[kDottedTextSize];
    FormatIpText(context_.TargetAddress(), address);
    logLine_(address, text);
}

uint32_t UpgradeRun::TargetCapabilityWord3() const {
    // The Monitor List may have changed since the upgrade began.
    char ipText[kDottedTextSize];
    FormatIpText(context_.TargetAddress(), ipText);
    // Looks the target up by its dotted address text; when it is not in the Monitor List, the word
    // saved at construction is used.
    const std::optional<int> slot = lists_.FindMonitorSlot(ipText, MatchBy::Ip);
    const std::optional<SwitchRecord> record = slot ? lists_.MonitorRecord(*slot) : std::nullopt;
    return record ? record->capabilities[3] : targetCapabilityWord3_;
}

void UpgradeRun::ShowProgress(const TransferProgress& progress) {
    feedback_->ShowProgress(progress);
}

void UpgradeRun::SetUpgradeState(std::string_view text) {
    // The text is copied, since the caller's view need not outlive the handover.
    Later([this, text = std::string(text)] { feedback_->ShowState(text); });
}

void UpgradeRun::Tell(Notice notice) {
    notices_.Post(std::move(notice));
}

void UpgradeRun::SwitchRefused(std::string text) {
    // The capability word is looked up when the step runs on the owner's thread, and RefusalText
    // words the switch's text with it.
    Later([this, text = std::move(text)] {
        feedback_->TransferEnded(
            Outcome::RefusedBySwitch(0, RefusalText(text, TargetCapabilityWord3())));
    });
}

void UpgradeRun::Finished() {
    // Joins the thread, marks Checking so an OnTransferEnded arriving afterwards returns early,
    // starts the result check, then tells the front end.
    Later([this] {
        thread_.Stop();
        stage_ = UpgradeStage::Checking;
        resultCheck_.Start();
        feedback_->TransferEnded(Outcome::Done());
    });
}

} // namespace nelumo
