#include "cli/tool/Upgrade.h"

#include "cli/PasswordSource.h"
#include "cli/ProgressLine.h"
#include "cli/tool/SignalWatch.h"
#include "files/FileIo.h"
#include "firmware/FileFirmwareReader.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpEngine.h"
#include "firmware/TftpPackets.h"
#include "firmware/ThreadTimers.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferThread.h"
#include "firmware/UpgradeResultCheck.h"
#include "protocol/FieldLimits.h"
#include "protocol/IpText.h"

#include <unistd.h>

#include <memory>

namespace nelumo::cli {
namespace {

enum class Stage { Starting, Transferring, Checking, Ended };

// The transfer's news, handed from its thread to the loop's, as the window's dialog does.
class Transfer : public TransferEvents {
public:
    Transfer(const UpgradeRun& run)
        : run_(run),
          engine_(run.firmware.context, run.firmware.transfer, socket_, timers_, reader_, *this),
          thread_(engine_, socket_, timers_, [this] {
              // The transfer ended by itself: the loop takes it back.
              run_.loop.Post([this] {
                  thread_.Stop();
                  if (stage == Stage::Transferring) {
                      EndProgress();
                      stage = Stage::Ended;
                  }
              });
          }) {
        engine_.ResetTransfer();
    }
    ~Transfer() override {
        thread_.Stop();
        engine_.Cancel();
    }

    int StartTransfer() {
        thread_.Stop();
        const int result = engine_.StartTransfer();
        if (engine_.Running()) {
            thread_.Run();
            stage = Stage::Transferring;
        }
        return result;
    }

    void ShowProgress(const TransferProgress& progress) override {
        run_.loop.Post([this, progress] {
            if (!line_) {
                line_ = std::make_unique<ProgressLine>(progress.total, isatty(run_.err) == 1);
            }
            Write(line_->Update(progress.sent));
        });
    }
    void SetUpgradeState(std::string_view text) override {
        run_.loop.Post([this, text = std::string(text)] {
            EndProgress();
            WriteMessage(run_.err, text);
            state = text;
        });
    }
    void Tell(Notice notice) override { run_.notices.Post(std::move(notice)); }
    void LogUpgradeEvent(std::string_view text) override { run_.firmware.LogUpgradeEvent(text); }
    void SwitchRefused(std::string text) override {
        run_.loop.Post([this, text = std::move(text)] {
            EndProgress();
            run_.notices.Post(Notice{RefusalText(text, run_.firmware.TargetCapabilityWord3()),
                                     kSwitchErrorCaption, MessageIcon::Error});
            thread_.Stop();
            engine_.Cancel();
            engine_.ResetTransfer();
            refused = true;
            stage = Stage::Ended;
        });
    }
    void Finished() override {
        run_.loop.Post([this] {
            EndProgress();
            thread_.Stop();
            run_.firmware.resultCheck.Start();
            stage = Stage::Checking;
        });
    }

    // After a signal: the transfer stops, telling the switch unless it has the whole image
    // already (complete); sent is what it had taken until then.
    struct Cancelled {
        bool complete;
        uint32_t sent;
    };
    Cancelled CancelForSignal() {
        thread_.Stop();
        const uint32_t sent = run_.firmware.context.BytesSent();
        const bool complete = engine_.CancelAndTellSwitch();
        EndProgress();
        stage = Stage::Ended;
        return {complete, sent};
    }
    // How the transfer ended; asked once the loop took it back from its thread.
    TransferEnd End() const { return engine_.LastEnd(); }

    Stage stage = Stage::Starting;
    bool refused = false;
    std::string state; // the last state text the transfer gave

private:
    void Write(const std::string& text) {
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(run_.err, text.data() + written, text.size() - written);
            if (n <= 0) {
                return;
            }
            written += size_t(n);
        }
    }
    void EndProgress() {
        if (line_) {
            Write(line_->Finish());
            line_.reset();
        }
    }

    const UpgradeRun& run_;
    UdpTransferSocket socket_;
    ThreadTimers timers_;
    FileFirmwareReader reader_;
    TftpEngine engine_;
    TransferThread thread_;
    std::unique_ptr<ProgressLine> line_;
};

enum class Answer { Yes, No, Interrupted };

// The subnet question, on a terminal; elsewhere the answer is no.
Answer AskToGoOn(const UpgradeRun& run) {
    const MessageBoxRequest question = NoSubnetQuestion();
    WriteMessage(run.err, question.text);
    if (isatty(run.in) != 1) {
        WriteMessage(run.err, "Not upgraded: no terminal to answer on.");
        return Answer::No;
    }
    const std::string prompt = "[y/N] ";
    [[maybe_unused]] const ssize_t shown = write(run.err, prompt.data(), prompt.size());
    std::string answer;
    char c = 0;
    while (WaitToRead(run.in, run.signalFd)) {
        if (read(run.in, &c, 1) != 1 || c == '\n') {
            return answer == "y" || answer == "Y" || answer == "yes" ? Answer::Yes : Answer::No;
        }
        answer += c;
    }
    // The question's line is ended before the message that follows.
    [[maybe_unused]] const ssize_t ended = write(run.err, "\n", 1);
    return Answer::Interrupted;
}

std::string AddressOf(const FirmwareUpgrade& firmware) {
    char text[kDottedTextSize];
    FormatIpText(firmware.context.TargetAddress(), text);
    return text;
}

// A signal came while the upgrade ran: it is wound up where it stands, and told.
ExitCode StopForSignal(const UpgradeRun& run, Transfer& transfer) {
    const std::string address = AddressOf(run.firmware);
    const std::string restarts =
        address + " has the whole image and restarts with it; its result was not awaited.";
    switch (transfer.stage) {
    case Stage::Starting:
        run.firmware.CancelStart();
        return run.stopped("the upgrade of " + address +
                           " was cancelled before its transfer began; the switch keeps its "
                           "firmware.");
    case Stage::Transferring: {
        const uint64_t total = run.firmware.context.FirmwareFile().size;
        const Transfer::Cancelled cancelled = transfer.CancelForSignal();
        if (cancelled.complete) {
            return run.stopped(restarts);
        }
        return run.stopped("the upgrade of " + address + " was cancelled after " +
                           std::to_string(cancelled.sent) + " of " + std::to_string(total) +
                           " bytes; the switch keeps its firmware.");
    }
    case Stage::Checking:
    case Stage::Ended:
        break;
    }
    return run.stopped(restarts);
}

} // namespace

ExitCode UpgradeFirmware(const UpgradeRun& run, const std::string& password,
                         const std::string& path) {
    FirmwareUpgrade& firmware = run.firmware;
    switch (firmware.CheckUpgrade(run.target)) {
    case UpgradeCheck::Refused:
        return ExitCode::Refused;
    case UpgradeCheck::AddressesUnreadable:
        return ExitCode::LocalError;
    case UpgradeCheck::NoLocalSubnet:
        switch (AskToGoOn(run)) {
        case Answer::Yes:
            break;
        case Answer::No:
            return ExitCode::LocalError;
        case Answer::Interrupted:
            return run.stopped(kNothingSentText);
        }
        break;
    case UpgradeCheck::Ready:
        break;
    }
    firmware.BeginUpgrade(run.target);
    Transfer transfer(run);
    const size_t mark = run.notices.Count();
    bool startFailed = false;
    firmware.OnStart(password, path,
                     FirmwareUpgrade::StartSteps{
                         [](std::string_view) {}, [&transfer] { return transfer.StartTransfer(); },
                         [&startFailed, &transfer](bool transferring) {
                             if (!transferring && transfer.stage == Stage::Starting) {
                                 startFailed = true;
                             }
                         }});
    ExitCode exit = ExitCode::Done;
    const auto told = [&](const char* text) { return run.notices.SawSince(mark, text); };
    const bool over = run.loop.RunUntil([&] {
        if (startFailed) {
            return true;
        }
        if (transfer.stage == Stage::Ended) {
            return true;
        }
        return transfer.stage == Stage::Checking &&
               (told(kUpgradeSucceededMessage) || told(kUpgradeFailedMessage));
    });
    if (!over && run.loop.Interrupted()) {
        return StopForSignal(run, transfer);
    }
    if (startFailed) {
        firmware.CancelStart();
        if (told(kPasswordLengthMessage)) {
            return ExitCode::Usage;
        }
        if (told(kFirmwareNotFoundMessage) || told(kFirmwarePathTooLongMessage) ||
            told(kFirmwareTooLargeMessage)) {
            return ExitCode::LocalError;
        }
        for (const Notice& notice : run.notices.Since(mark)) {
            if (notice.icon == MessageIcon::Error && notice.text != kTriggerFailedText) {
                // The switch refused the trigger (a wrong password), or the send failed.
                return notice.text.find("send error") != std::string::npos ? ExitCode::LocalError
                                                                           : ExitCode::Refused;
            }
        }
        WriteMessage(run.err, kTriggerFailedText);
        return ExitCode::NoAnswer;
    }
    if (transfer.stage == Stage::Ended) {
        // Refused with an ERROR packet, stopped by the file, or given up (its state text told
        // why).
        switch (transfer.End()) {
        case TransferEnd::Refused:
            exit = ExitCode::Refused;
            break;
        case TransferEnd::FileChanged:
        case TransferEnd::FileUnreadable:
            exit = ExitCode::LocalError;
            break;
        case TransferEnd::None:
        case TransferEnd::Finished:
        case TransferEnd::NoAnswer:
        case TransferEnd::Cancelled:
            exit = transfer.refused ? ExitCode::Refused : ExitCode::NoAnswer;
            break;
        }
    } else if (told(kUpgradeFailedMessage)) {
        exit = ExitCode::NoAnswer;
    }
    return exit;
}

} // namespace nelumo::cli
