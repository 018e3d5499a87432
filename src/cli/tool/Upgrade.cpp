#include "cli/tool/Upgrade.h"

#include "cli/ProgressLine.h"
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

// The subnet question, on a terminal; elsewhere the answer is no.
bool AskToGoOn(const UpgradeRun& run) {
    const MessageBoxRequest question = NoSubnetQuestion();
    WriteMessage(run.err, question.text);
    if (isatty(run.in) != 1) {
        WriteMessage(run.err, "Not upgraded: no terminal to answer on.");
        return false;
    }
    const std::string prompt = "[y/N] ";
    [[maybe_unused]] const ssize_t shown = write(run.err, prompt.data(), prompt.size());
    std::string answer;
    char c = 0;
    while (read(run.in, &c, 1) == 1 && c != '\n') {
        answer += c;
    }
    return answer == "y" || answer == "Y" || answer == "yes";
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
        if (!AskToGoOn(run)) {
            return ExitCode::LocalError;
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
    run.loop.RunUntil([&] {
        if (startFailed) {
            return true;
        }
        if (transfer.stage == Stage::Ended) {
            return true;
        }
        return transfer.stage == Stage::Checking &&
               (told(kUpgradeSucceededMessage) || told(kUpgradeFailedMessage));
    });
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
        // Refused with an ERROR packet, or given up (its state text told why).
        exit = transfer.refused ? ExitCode::Refused : ExitCode::NoAnswer;
    } else if (told(kUpgradeFailedMessage)) {
        exit = ExitCode::NoAnswer;
    }
    return exit;
}

} // namespace nelumo::cli
