#include "firmware/TftpEngine.h"

#include "firmware/TftpPackets.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace nelumo {

namespace {

// Room for the longest progress or failure text with two 10-digit numbers.
constexpr size_t kStateTextSize = 80;

long AsLong(uint32_t value) {
    return static_cast<long>(value);
}

} // namespace

TftpEngine::TftpEngine(UpgradeContext& context, TftpTransfer& transfer, TransferSocket& socket,
                       TransferTimers& timers, FirmwareReader& reader, UpgradeWindow& window)
    : context_(context), transfer_(transfer), socket_(socket), timers_(timers), reader_(reader),
      window_(window) {}

int TftpEngine::StartTransfer() {
    // The local port is fixed, so a second start ends the running transfer first.
    if (Running()) {
        Cancel();
        ResetTransfer();
        transfer_.requestRetries = 0;
    }
    switch (socket_.Open(kTftpLocalPort)) {
    case TransferSocket::OpenResult::SocketFailed:
        ShowBox(kCreateSocketErrorText, kErrorCaption);
        return -1;
    case TransferSocket::OpenResult::BindFailed:
        ShowBox(kBindSocketErrorText, kErrorCaption);
        return -1;
    case TransferSocket::OpenResult::Ok:
        break;
    }
    transfer_.socketOpen = true;
    timers_.Start(kRequestTimerId, kRequestTimerPeriodMs);
    const int result = SendWriteRequest();
    ShowPendingError();
    return result;
}

int TftpEngine::SendWriteRequest() {
    uint8_t packet[kRequestBufferSize];
    const size_t length = BuildWriteRequest(context_.FirmwarePath(), packet);
    transfer_.dataTickArmed = 0;
    if (!socket_.SendTo(context_.TargetAddress(), kTftpServerPort, packet, length)) {
        ShowBox(kWriteRequestErrorText, kErrorCaption);
        return -1;
    }
    return 0;
}

void TftpEngine::OnTimer(int id) {
    // The transfer is over during the pause before finishing: ticks pass unnoticed.
    if (finishing_ || !transfer_.socketOpen)
        return;
    if (id == kDataTimerId)
        OnDataTick();
    else if (id == kRequestTimerId)
        OnRequestTick();
    ShowPendingError();
}

void TftpEngine::OnDataTick() {
    // The first tick after a send only arms, so an answer has at least one full period.
    if (transfer_.dataTickArmed == 0) {
        transfer_.dataTickArmed = 1;
        return;
    }
    if (transfer_.dataRetries == kMaxDataResends) {
        GiveUpData();
        return;
    }
    ++transfer_.dataRetries;
    SendBlock(static_cast<uint16_t>(transfer_.nextBlock - 1));
}

void TftpEngine::GiveUpData() {
    timers_.Stop(kDataTimerId);
    char text[kStateTextSize];
    std::snprintf(text, sizeof text, kTransferFailedFormat, AsLong(context_.BytesSent()),
                  AsLong(transfer_.fileSize));
    window_.SetUpgradeState(text);
    CloseSocket();
    window_.LogUpgradeEvent(text);
    context_.SetBytesSent(0);
    transfer_.lastBlock = kNoLastBlock;
    transfer_.dataRetries = 0;
    transfer_.nextBlock = 0;
    transfer_.countedBlock = 0;
    EndRun();
}

void TftpEngine::OnRequestTick() {
    if (transfer_.requestTickArmed == 0) {
        transfer_.requestTickArmed = 1;
        return;
    }
    // Counted before the send: ticks that come while a send error box is open count their
    // own resends, and the one that reaches the limit gives up.
    ++transfer_.requestRetries;
    SendWriteRequest();
    if (transfer_.requestRetries == kMaxRequestResends)
        GiveUpRequest();
}

void TftpEngine::GiveUpRequest() {
    StopTimers();
    window_.SetUpgradeState(kDeviceNotFoundText);
    CloseSocket();
    transfer_.requestRetries = 0;
}

void TftpEngine::OnTransferReadable(const uint8_t* bytes, size_t n, uint32_t senderAddress) {
    if (!transfer_.socketOpen || finishing_ || errorActive_)
        return;
    if (senderAddress != context_.TargetAddress())
        return;
    TftpHeader header;
    if (!ReadTftpHeader(bytes, std::min(n, kTransferReceiveSize), header))
        return;
    if (header.opcode == kTftpOpAck)
        OnAck(header.number);
    else if (header.opcode == kTftpOpError)
        OnError(bytes, std::min(n, kTransferReceiveSize));
    ShowPendingError();
}

void TftpEngine::OnAck(uint16_t block) {
    transfer_.dataRetries = 0;
    if (block == 0) {
        timers_.Stop(kRequestTimerId);
        transfer_.requestRetries = 0;
        transfer_.requestTickArmed = 0;
    }
    if (block == transfer_.lastBlock) {
        // The switch has the whole file. It writes it before the result check begins; the
        // pause is scheduled so that the window stays responsive.
        context_.SetBytesSent(0);
        finishing_ = true;
        const std::weak_ptr<bool> alive = alive_;
        const uint64_t run = run_;
        timers_.SingleShot(kFinishPauseMs, [this, alive, run] {
            if (!alive.expired() && run == run_ && finishing_)
                FinishTransfer();
        });
        return;
    }
    // Anything else, such as a second acknowledgement of block 0 answering a resent write
    // request, or an older block, is ignored.
    if (block == transfer_.nextBlock)
        SendBlock(block);
}

void TftpEngine::OnError(const uint8_t* bytes, size_t n) {
    timers_.Stop(kDataTimerId);
    ReadErrorText(bytes, n, errorText_);
    window_.LogUpgradeEvent(errorText_);
    if ((window_.TargetCapabilityWord3() & kNoRebootHintBits) == 0)
        AppendRebootHint(errorText_);
    // The box is shown once no other box of the engine is open.
    errorActive_ = true;
    errorBoxWaiting_ = true;
}

void TftpEngine::ShowPendingError() {
    if (!errorBoxWaiting_ || boxOpen_)
        return;
    errorBoxWaiting_ = false;
    const uint64_t run = run_;
    ShowBox(errorText_, kSwitchErrorCaption);
    if (run != run_)
        return; // cancelled while the box was open
    window_.SetUpgradeState(kAfterErrorText);
    CloseSocket();
    ResetTransfer();
    context_.SetBytesSent(0);
    EndRun();
    window_.EndDialog(0);
}

void TftpEngine::SendBlock(uint16_t acknowledged) {
    const uint64_t run = run_;
    const auto block = static_cast<uint16_t>(acknowledged + 1);
    // The data timer runs from the first block on, also when that block cannot be read: its
    // ticks count the retries that give such a file up. A retry asks for the same block.
    if (acknowledged == 0)
        timers_.Start(kDataTimerId, kDataTimerPeriodMs);
    transfer_.nextBlock = block;
    uint8_t data[kTftpBlockSize];
    const FirmwareRead read =
        reader_.Read(context_.FirmwarePath(), context_.FirmwareFile(),
                     static_cast<uint32_t>(acknowledged) * kTftpBlockSize, data, sizeof data);
    if (read.status == FirmwareRead::Status::Changed) {
        StopForChangedFile();
        return;
    }
    // A file too large for 16-bit block numbers is refused like one that does not open.
    if (read.status != FirmwareRead::Status::Read || read.fileSize >= kFirmwareSizeLimit) {
        ShowBox(kInvalidFirmwareText, kErrorCaption);
        return;
    }
    const size_t count = std::min(read.count, sizeof data);
    transfer_.fileSize = read.fileSize;
    // A block is counted once, however often it goes out.
    if (transfer_.countedBlock != block) {
        transfer_.countedBlock = block;
        context_.SetBytesSent(context_.BytesSent() + static_cast<uint32_t>(count));
    }
    SendDataPacket(data, count, block);
    if (run != run_)
        return; // the transfer ended while a send error box was open

    char text[kStateTextSize];
    if (count < kTftpBlockSize) {
        transfer_.lastBlock = block;
        std::snprintf(text, sizeof text, kCompleteFormat, AsLong(context_.BytesSent()),
                      AsLong(transfer_.fileSize));
        window_.SetUpgradeState(text);
    } else if (acknowledged != 0) {
        std::snprintf(text, sizeof text, kUpgradingFormat, AsLong(context_.BytesSent()),
                      AsLong(transfer_.fileSize));
        window_.SetUpgradeState(text);
    }
    // After the first full block the box keeps "Wait....".
}

void TftpEngine::StopForChangedFile() {
    // Not one more block: the next would come from another file than the ones before it.
    char text[kStateTextSize];
    const uint64_t startSize = context_.FirmwareFile().size;
    std::snprintf(text, sizeof text, kFileChangedFormat, AsLong(context_.BytesSent()),
                  AsLong(static_cast<uint32_t>(
                      std::min<uint64_t>(startSize, std::numeric_limits<uint32_t>::max()))));
    window_.SetUpgradeState(text);
    window_.LogUpgradeEvent(text);
    context_.SetBytesSent(0);
    ResetTransfer();
    EndRun();
    ShowBox(kFileChangedText, kErrorCaption);
}

void TftpEngine::SendDataPacket(const uint8_t* data, size_t length, uint16_t block) {
    uint8_t packet[kDataBufferSize];
    const size_t size = BuildDataPacket(block, data, length, packet);
    transfer_.dataTickArmed = 0;
    // On failure the data timer resends the block later.
    if (!socket_.SendTo(context_.TargetAddress(), kTftpServerPort, packet, size))
        ShowBox(kUpgradeFailedText, kErrorCaption);
}

void TftpEngine::FinishTransfer() {
    transfer_.nextBlock = 0;
    transfer_.lastBlock = kNoLastBlock;
    transfer_.countedBlock = 0;
    window_.StartResultCheck();
    EndRun();
    window_.EndDialog(0);
}

void TftpEngine::ResetTransfer() {
    transfer_.dataTickArmed = 0;
    transfer_.nextBlock = 0;
    transfer_.lastBlock = kNoLastBlock;
    transfer_.fileSize = 0;
    transfer_.countedBlock = 0;
    transfer_.dataRetries = 0;
}

void TftpEngine::Cancel() {
    // Once the switch has acknowledged the last block it has the whole image and restarts:
    // closing the window during the pause does not keep the operator from learning how the
    // upgrade ended.
    const bool complete = finishing_;
    CloseSocket();
    context_.SetBytesSent(0);
    EndRun();
    if (complete)
        window_.StartResultCheck();
}

void TftpEngine::ShowBox(std::string_view text, std::string_view caption) {
    if (boxOpen_)
        return;
    boxOpen_ = true;
    window_.ShowMessage(text, caption, MessageIcon::Error);
    boxOpen_ = false;
}

void TftpEngine::StopTimers() {
    timers_.Stop(kDataTimerId);
    timers_.Stop(kRequestTimerId);
}

void TftpEngine::CloseSocket() {
    if (!transfer_.socketOpen)
        return;
    reader_.Release();
    socket_.Close();
    transfer_.socketOpen = false;
}

void TftpEngine::EndRun() {
    StopTimers();
    CloseSocket();
    finishing_ = false;
    errorActive_ = false;
    errorBoxWaiting_ = false;
    ++run_;
}

} // namespace nelumo
