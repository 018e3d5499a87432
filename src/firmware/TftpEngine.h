#pragma once

#include "firmware/FirmwareReader.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpTransfer.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferTimers.h"
#include "firmware/UpgradeContext.h"
#include "firmware/UpgradeWindow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace nelumo {

// Uploads the firmware file to the switch with a TFTP write transfer: a write request to
// port 69 of the switch, then 512-byte blocks in lock-step, each after the previous one was
// acknowledged, all from local port 64517 to port 69. Two periodic timers resend what went
// unanswered: the request timer the write request, the data timer the last block.
//
// The engine is a state machine on the window's thread: the window calls OnTimer for its
// timer ticks and OnTransferReadable for each datagram of the transfer socket. Everything
// it starts (socket, timers, the pause before finishing) is stopped by Cancel, when it
// gives up and when it finishes. Only one message box of the engine is open at a time;
// ticks and datagrams that arrive meanwhile do their other work without a second box.
class TftpEngine {
public:
    TftpEngine(UpgradeContext& context, TftpTransfer& transfer, TransferSocket& socket,
               TransferTimers& timers, FirmwareReader& reader, UpgradeWindow& window);
    TftpEngine(const TftpEngine&) = delete;
    TftpEngine& operator=(const TftpEngine&) = delete;

    // Opens the socket, starts the request timer and sends the write request. Returns 0
    // when the request went out, -1 otherwise. A transfer still running is ended first.
    int StartTransfer();
    // Sends the write request to the switch. Returns 0, or -1 after "Write request send
    // error".
    int SendWriteRequest();

    // A tick of the data timer (kDataTimerId) or the request timer (kRequestTimerId).
    void OnTimer(int id);
    // One datagram read from the transfer socket (already cut to kTransferReceiveSize
    // bytes) and its sender's address in host order. Only the target switch is heard.
    void OnTransferReadable(const uint8_t* bytes, size_t n, uint32_t senderAddress);

    // Reads and sends block acknowledged + 1.
    void SendBlock(uint16_t acknowledged);
    // Frames and sends one DATA packet.
    void SendDataPacket(const uint8_t* data, size_t length, uint16_t block);

    // Ends a complete transfer: starts the result check, closes the socket and ends the
    // window with 0.
    void FinishTransfer();
    // Clears the block state (not the socket, the timers or the write-request counters).
    void ResetTransfer();
    // What Cancel and the close box do: close the socket, clear bytesSent and stop the
    // timers. The owner ends the window. Nothing is sent to the switch. During the pause
    // after the last acknowledgement the switch has the whole image: the result check is
    // started then, as the end of the pause would have.
    void Cancel();

    // The 5-second pause after the last acknowledgement is running.
    bool Finishing() const { return finishing_; }
    // A block is out and its acknowledgement is due within a round trip.
    bool AwaitingAck() const {
        return transfer_.socketOpen && !finishing_ && !errorActive_ && transfer_.nextBlock != 0;
    }

private:
    void OnDataTick();
    void OnRequestTick();
    void OnAck(uint16_t block);
    void OnError(const uint8_t* bytes, size_t n);
    void GiveUpData();
    // The file changed on disk: the transfer stops where it is, reported and logged.
    void StopForChangedFile();
    void GiveUpRequest();
    void ShowPendingError();
    void ShowBox(std::string_view text, std::string_view caption);
    void StopTimers();
    void CloseSocket();
    void EndRun();
    bool Running() const { return transfer_.socketOpen || finishing_ || errorActive_; }

    UpgradeContext& context_;
    TftpTransfer& transfer_;
    TransferSocket& socket_;
    TransferTimers& timers_;
    FirmwareReader& reader_;
    UpgradeWindow& window_;

    // Counts the ends of transfers (cancel, give-up, finish, error), so that a step that
    // resumes after a message box can tell that the transfer it belonged to is over.
    uint64_t run_ = 0;
    bool finishing_ = false;
    bool boxOpen_ = false;
    // An ERROR packet was received: its box is waiting or open, and every further packet is
    // dropped.
    bool errorActive_ = false;
    bool errorBoxWaiting_ = false;
    char errorText_[kErrorTextSize] = {};
    // Lets the pause's step see whether the engine still exists when it comes due.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace nelumo
