#include "firmware/TftpEngine.h"

#include "firmware/TftpPackets.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace nelumo {

namespace {

// Room for the longest failure text with two 10-digit numbers.
constexpr size_t kStateTextSize = 80;

long AsLong(uint32_t value) {
    return static_cast<long>(value);
}

} // namespace

TftpEngine::TftpEngine(UpgradeContext& context, TftpTransfer& transfer, TransferSocket& socket,
                       TransferTimers& timers, FirmwareReader& reader, TransferEvents& events)
    : context_(context), transfer_(transfer), socket_(socket), timers_(timers), reader_(reader),
      events_(events) {}

TftpEngine::~TftpEngine() {
    timers_.StopAll();
}

int TftpEngine::StartTransfer() {
    // The local port is fixed, so a second start ends the running transfer first.
    if (Running()) {
        Cancel();
        ResetTransfer();
        transfer_.requestRetries = 0;
    }
    end_ = TransferEnd::None;
    unreadable_ = false;
    switch (socket_.Open(kTftpLocalPort)) {
    case TransferSocket::OpenResult::SocketFailed:
        Tell(kCreateSocketErrorText);
        return -1;
    case TransferSocket::OpenResult::BindFailed:
        Tell(kBindSocketErrorText);
        return -1;
    case TransferSocket::OpenResult::Ok:
        break;
    }
    transfer_.socketOpen = true;
    timers_.Start(kRequestTimerId, kRequestTimerPeriodMs);
    return SendWriteRequest();
}

int TftpEngine::SendWriteRequest() {
    uint8_t packet[kRequestBufferSize];
    const size_t length = BuildWriteRequest(context_.FirmwarePath(), packet);
    transfer_.dataTickArmed = 0;
    if (!socket_.SendTo(context_.TargetAddress(), kTftpServerPort, packet, length)) {
        Tell(kWriteRequestErrorText);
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
    char text[kStateTextSize];
    std::snprintf(text, sizeof text, kTransferFailedFormat, AsLong(context_.BytesSent()),
                  AsLong(transfer_.fileSize));
    events_.SetUpgradeState(text);
    events_.LogUpgradeEvent(text);
    Ended(unreadable_ ? TransferEnd::FileUnreadable : TransferEnd::NoAnswer);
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
    ++transfer_.requestRetries;
    SendWriteRequest();
    if (transfer_.requestRetries == kMaxRequestResends)
        GiveUpRequest();
}

void TftpEngine::GiveUpRequest() {
    StopTimers();
    Ended(TransferEnd::NoAnswer);
    events_.SetUpgradeState(kDeviceNotFoundText);
    CloseSocket();
    transfer_.requestRetries = 0;
}

void TftpEngine::OnTransferReadable(const uint8_t* bytes, size_t n, uint32_t senderAddress) {
    if (!transfer_.socketOpen || finishing_ || refused_)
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
}

void TftpEngine::OnAck(uint16_t block) {
    transfer_.dataRetries = 0;
    if (block == 0) {
        timers_.Stop(kRequestTimerId);
        transfer_.requestRetries = 0;
        transfer_.requestTickArmed = 0;
    }
    if (block == transfer_.lastBlock) {
        // The switch has the whole file. It writes it before the result check begins.
        context_.SetBytesSent(0);
        finishing_ = true;
        timers_.SingleShot(kFinishPauseMs, [this] { FinishTransfer(); });
        return;
    }
    // Anything else, such as a second acknowledgement of block 0 answering a resent write
    // request, or an older block, is ignored.
    if (block == transfer_.nextBlock)
        SendBlock(block);
}

void TftpEngine::OnError(const uint8_t* bytes, size_t n) {
    timers_.Stop(kDataTimerId);
    char text[kErrorTextSize];
    ReadErrorText(bytes, n, text);
    events_.LogUpgradeEvent(text);
    // The switch is heard no more; the owner ends the run once the operator confirmed it.
    refused_ = true;
    Ended(TransferEnd::Refused);
    events_.SwitchRefused(text);
}

void TftpEngine::SendBlock(uint16_t acknowledged) {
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
    unreadable_ = read.status != FirmwareRead::Status::Read || read.fileSize >= kFirmwareSizeLimit;
    if (unreadable_) {
        Tell(kInvalidFirmwareText);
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
    const bool final = count < kTftpBlockSize;
    if (final)
        transfer_.lastBlock = block;
    else
        // While the switch takes this block, the next one is read.
        reader_.ReadAhead(context_.FirmwarePath(), context_.FirmwareFile(),
                          static_cast<uint32_t>(block) * kTftpBlockSize, sizeof data);
    // After the first full block the box keeps "Wait....".
    if (final || acknowledged != 0)
        events_.ShowProgress(TransferProgress{context_.BytesSent(), transfer_.fileSize, final});
}

void TftpEngine::StopForChangedFile() {
    // Not one more block: the next would come from another file than the ones before it.
    char text[kStateTextSize];
    const uint64_t startSize = context_.FirmwareFile().size;
    std::snprintf(text, sizeof text, kFileChangedFormat, AsLong(context_.BytesSent()),
                  AsLong(static_cast<uint32_t>(
                      std::min<uint64_t>(startSize, std::numeric_limits<uint32_t>::max()))));
    events_.SetUpgradeState(text);
    events_.LogUpgradeEvent(text);
    Ended(TransferEnd::FileChanged);
    context_.SetBytesSent(0);
    ResetTransfer();
    EndRun();
    Tell(kFileChangedText);
}

void TftpEngine::SendDataPacket(const uint8_t* data, size_t length, uint16_t block) {
    uint8_t packet[kDataBufferSize];
    const size_t size = BuildDataPacket(block, data, length, packet);
    transfer_.dataTickArmed = 0;
    // On failure the data timer resends the block later.
    if (!socket_.SendTo(context_.TargetAddress(), kTftpServerPort, packet, size))
        Tell(kUpgradeFailedText);
}

void TftpEngine::FinishTransfer() {
    transfer_.nextBlock = 0;
    transfer_.lastBlock = kNoLastBlock;
    transfer_.countedBlock = 0;
    EndRun();
    Ended(TransferEnd::Finished);
    events_.Finished();
}

void TftpEngine::ResetTransfer() {
    transfer_.dataTickArmed = 0;
    transfer_.nextBlock = 0;
    transfer_.lastBlock = kNoLastBlock;
    transfer_.fileSize = 0;
    transfer_.countedBlock = 0;
    transfer_.dataRetries = 0;
}

bool TftpEngine::Cancel() {
    // Once the switch has acknowledged the last block it has the whole image and restarts.
    const bool complete = finishing_;
    if (transfer_.socketOpen || finishing_)
        Ended(TransferEnd::Cancelled);
    CloseSocket();
    context_.SetBytesSent(0);
    EndRun();
    return complete;
}

bool TftpEngine::CancelAndTellSwitch() {
    if (transfer_.socketOpen && !finishing_ && !refused_) {
        uint8_t packet[kErrorBufferSize];
        const size_t length = BuildErrorPacket(kCancelErrorCode, kCancelErrorText, packet);
        // Not sent: the switch gives the transfer up after its own timeout.
        socket_.SendTo(context_.TargetAddress(), kTftpServerPort, packet, length);
    }
    return Cancel();
}

void TftpEngine::Ended(TransferEnd end) {
    if (end_ == TransferEnd::None)
        end_ = end;
}

void TftpEngine::Tell(std::string_view text) {
    events_.Tell(ErrorNotice(std::string(text)));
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
    timers_.StopAll();
    CloseSocket();
    finishing_ = false;
    refused_ = false;
}

} // namespace nelumo
