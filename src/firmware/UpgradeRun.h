#pragma once

#include "devices/DeviceLists.h"
#include "devices/SwitchRecord.h"
#include "firmware/FileFirmwareReader.h"
#include "firmware/TftpEngine.h"
#include "firmware/TftpTransfer.h"
#include "firmware/ThreadTimers.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferThread.h"
#include "firmware/UpgradeContext.h"
#include "firmware/UpgradeFeedback.h"
#include "firmware/UpgradeResultCheck.h"
#include "net/Sockets.h"
#include "outcome/Lifetime.h"
#include "outcome/Outcome.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nelumo {

inline constexpr const char* kTriggerFailedText = "Trigger failed";
inline constexpr int kTriggerWaitMs = 2000;

// What upgrade runs take from the station.
struct UpgradeServices {
    Sockets& sockets;
    DeviceLists& lists;
    ProtocolState& protocolState;
    const EcfSettings& settings;
    Notices& notices;
    Timers& timers;
    // Appends a firmware line to the event log: the switch's address and the event's text.
    std::function<void(std::string_view ipText, std::string_view text)> logLine;
    // Makes the transfer's socket, kept to the peer when one is given; none: a UDP socket of
    // its own.
    std::function<std::unique_ptr<TransferSocket>(std::optional<TransferPeer> peer)>
        transferSocket = {};
};

// Where a run stands.
enum class UpgradeStage {
    Ready,        // Start may be pressed: before the first, or after one that sent nothing
    Starting,     // the re-join, the checks, the trigger and the wait for its acknowledgement
    Transferring, // the transfer's thread runs, or a refusal waits to be told
    Checking,     // the switch has the whole image and is looked for after its restart
    Ended,        // nothing more will happen
};

// The firmware upgrade of one switch: the Start button's trigger exchange, the TFTP transfer on
// a thread of its own (its socket, timers, reader and engine), the 5-second pause and the
// result check. It owns all its state, so that runs for different switches do not meet; the
// front end that drives it hears of it through an UpgradeFeedback and makes its own words.
//
// Everything but the transfer runs on the thread that owns the run, with its timers; the
// transfer's news is handed over through the feedback's Later.
class UpgradeRun : private TransferEvents {
public:
    // target: the switch's record when the upgrade began. previous: the last run of this
    // front end, whose firmware path is offered again and whose write-request arming carries
    // over; none for the first.
    // besideOthers: runs for other switches go on at the same time, so that the transfer
    // shares its local port with theirs and hears its own switch alone.
    UpgradeRun(const UpgradeServices& services, const SwitchRecord& target,
               const UpgradeRun* previous, bool besideOthers = false);
    // Stops the transfer's thread and everything scheduled; nothing more is sent.
    ~UpgradeRun() override;
    UpgradeRun(const UpgradeRun&) = delete;
    UpgradeRun& operator=(const UpgradeRun&) = delete;

    // The front end that hears of the run; none: nobody (a window that closed).
    void Attach(UpgradeFeedback* feedback);

    // The Start button: renews the group membership, checks the password and the file, sends
    // the trigger, waits two seconds for its acknowledgement and, when it came, starts the
    // transfer. Ends in StartEnded.
    void Start(const std::string& password, const std::string& path);
    // The window's Cancel and close box: a Start under way sends nothing more, a transfer
    // stops without a word to the switch; a switch that already has the whole image gets its
    // result check.
    void Cancel();
    // After the front end told the switch's refusal of the image: the transfer is wound up.
    void EndRefused();
    // A signal stopped the command line: as Cancel, but a transfer under way is ended with a
    // TFTP ERROR to the switch, so that it drops what it took. What was interrupted:
    struct Interruption {
        UpgradeStage stage;    // where the run stood
        bool complete = false; // the switch had the whole image already
        uint32_t sent = 0;     // bytes it had taken
        uint64_t total = 0;    // the file's size
    };
    Interruption Interrupt();

    UpgradeStage Stage() const { return stage_; }
    // A Start or a transfer is under way: Start, Browse, the path and the password wait.
    bool Busy() const { return stage_ == UpgradeStage::Starting || thread_.Running(); }

    uint32_t TargetAddress() const { return context_.TargetAddress(); }
    std::string_view TargetMacText() const { return context_.TargetMacText(); }
    std::string_view FirmwarePath() const { return context_.FirmwarePath(); }
    // Browse: the file the next Start offers.
    void SetFirmwarePath(std::string_view path) { context_.SetFirmwarePath(path); }
    // Firmware bytes sent in the current transfer.
    uint32_t BytesSent() const { return context_.BytesSent(); }
    // The transfer's socket is open.
    bool TransferOpen() const { return transfer_.socketOpen; }
    // Discovery passes of the running result check.
    uint32_t ResultPassCount() const { return context_.ResultPassCount(); }
    bool CheckingResult() const { return resultCheck_.Running(); }

    // What the receive dispatcher heard from this switch.
    void OnTriggerAcknowledged();
    void OnStatusReply(uint16_t status);
    void OnRediscovered();
    // What the trigger and the result check have heard so far (1 once heard).
    uint16_t TriggerAcknowledged() const { return context_.TriggerAcknowledged(); }
    uint16_t Rediscovered() const { return context_.Rediscovered(); }

    // One firmware line in the event log, about this switch.
    void LogUpgradeEvent(std::string_view text) override;
    // The fourth capability word of the switch's record as it stands now, found by its
    // address; one that left the Monitor List is judged by what it reported when the
    // upgrade began.
    uint32_t TargetCapabilityWord3() const;

private:
    void SendTrigger(const std::string& password);
    void AfterTriggerWait();
    int StartTransfer();
    void EndStart(const Outcome& outcome);
    void OnTransferEnded();
    void OnResult(const Outcome& outcome);

    // TransferEvents, on the transfer's thread.
    void ShowProgress(const TransferProgress& progress) override;
    void SetUpgradeState(std::string_view text) override;
    void Tell(Notice notice) override;
    void SwitchRefused(std::string text) override;
    void Finished() override;
    // Runs step on the owner's thread, while this run and its feedback live.
    void Later(std::function<void()> step);

    Sockets& sockets_;
    DeviceLists& lists_;
    ProtocolState& protocolState_;
    const EcfSettings& settings_;
    Notices& notices_;
    Timers& timers_;
    std::function<void(std::string_view, std::string_view)> logLine_;
    uint32_t targetCapabilityWord3_ = 0;

    UpgradeFeedback* feedback_; // never null: a run nobody watches has one that drops all
    UpgradeStage stage_ = UpgradeStage::Ready;
    // The status of the target's error reply while the trigger waited.
    std::optional<uint16_t> triggerRefusal_;

    UpgradeContext context_;
    TftpTransfer transfer_;
    std::unique_ptr<TransferSocket> socket_;
    ThreadTimers threadTimers_;
    FileFirmwareReader reader_;
    TftpEngine engine_;
    TransferThread thread_;
    UpgradeResultCheck resultCheck_;
    // The steps of a Start (the re-join, the trigger's wait): Cancel ends them.
    Lifetime startSteps_;
    Lifetime lifetime_; // last: its guarded callbacks end first
};

} // namespace nelumo
