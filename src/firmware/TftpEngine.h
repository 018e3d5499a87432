#pragma once

#include "firmware/FirmwareReader.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpTransfer.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferTimers.h"
#include "firmware/UpgradeContext.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// How the last transfer ended, for an owner that decides by it (the command line's exit
// status): the first end since the last start counts.
enum class TransferEnd {
    None,           // none ended since the last start
    Finished,       // the switch acknowledged the last block and the pause after it is over
    Refused,        // the switch sent an ERROR
    NoAnswer,       // the write request or a block went unanswered until given up
    FileChanged,    // the file changed on disk: stopped before the next block
    FileUnreadable, // the block due could not be read until its resends were given up
    Cancelled,      // the owner cancelled it
};

// Uploads the firmware file to the switch with a TFTP write transfer: a write request to
// port 69 of the switch, then 512-byte blocks in lock-step, each after the previous one was
// acknowledged, all from local port 64517 to port 69. Two periodic timers resend what went
// unanswered: the request timer the write request, the data timer the last block.
//
// The engine is a state machine driven by its timers' ticks (OnTimer) and the datagrams of
// its socket (OnTransferReadable), on one thread at a time: the transfer's own thread while
// it runs (TransferThread), its owner's (the upgrade run) before and after. It never waits:
// what the front end must show or tell goes to its TransferEvents. Everything it starts (socket,
// timers, the pause before finishing) is stopped by Cancel, when it gives up and when it finishes.
class TftpEngine {
public:
    TftpEngine(UpgradeContext& context, TftpTransfer& transfer, TransferSocket& socket,
               TransferTimers& timers, FirmwareReader& reader, TransferEvents& events);
    // Nothing it scheduled outlives it.
    ~TftpEngine();
    TftpEngine(const TftpEngine&) = delete;
    TftpEngine& operator=(const TftpEngine&) = delete;

    // Opens the socket, starts the request timer and sends the write request. Returns 0
    // when the request went out, -1 otherwise. A transfer still running is ended first.
    int StartTransfer();

    // A tick of the data timer (kDataTimerId) or the request timer (kRequestTimerId).
    void OnTimer(int id);
    // One datagram read from the transfer socket (already cut to kTransferReceiveSize
    // bytes) and its sender's address in host order. Only the target switch is heard.
    void OnTransferReadable(const uint8_t* bytes, size_t n, uint32_t senderAddress);

    // Clears the block state (not the socket, the timers or the write-request counters).
    void ResetTransfer();
    // What Cancel and the close box do: close the socket, clear bytesSent and stop the
    // timers. Nothing is sent to the switch. True when the switch
    // already acknowledged the last block (the pause after it was running): it has the whole
    // image, and the owner starts the result check as the end of the pause would have.
    bool Cancel();
    // What the interrupted command line does: Cancel, but first an ERROR packet
    // (kCancelErrorCode, kCancelErrorText) from the transfer socket to the switch's TFTP port,
    // as the other packets go, so that the switch drops what it took instead of waiting for
    // the rest. Nothing is sent when no transfer is under way, nor once the switch has the
    // whole image. Returns what Cancel returns.
    bool CancelAndTellSwitch();

    // How the last transfer ended; read by the owner while the engine is its own.
    TransferEnd LastEnd() const { return end_; }

    // Something of a transfer still runs: its socket, the pause before finishing, or a switch's
    // ERROR the operator has not confirmed yet.
    bool Running() const { return transfer_.socketOpen || finishing_ || refused_; }
    // The 5-second pause after the last acknowledgement is running.
    bool Finishing() const { return finishing_; }

private:
    // Sends the write request to the switch. Returns 0, or -1 after "Write request send
    // error".
    int SendWriteRequest();
    // Reads and sends block acknowledged + 1.
    void SendBlock(uint16_t acknowledged);
    // Frames and sends one DATA packet.
    void SendDataPacket(const uint8_t* data, size_t length, uint16_t block);
    // Ends a complete transfer: the owner starts the result check.
    void FinishTransfer();

    void OnDataTick();
    void OnRequestTick();
    void OnAck(uint16_t block);
    void OnError(const uint8_t* bytes, size_t n);
    void GiveUpData();
    void GiveUpRequest();
    // The file changed on disk: the transfer stops where it is, reported and logged.
    void StopForChangedFile();
    void Tell(std::string_view text);
    void StopTimers();
    void CloseSocket();
    void EndRun();
    void Ended(TransferEnd end);

    UpgradeContext& context_;
    TftpTransfer& transfer_;
    TransferSocket& socket_;
    TransferTimers& timers_;
    FirmwareReader& reader_;
    TransferEvents& events_;

    bool finishing_ = false;
    // The switch sent an ERROR: every further packet is dropped until the owner ends the run.
    bool refused_ = false;
    // The block due could not be read at its last try.
    bool unreadable_ = false;
    TransferEnd end_ = TransferEnd::None;
};

} // namespace nelumo
