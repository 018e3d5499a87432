/*
 * Runs the upgrade command. It checks the target, asks the subnet question when the check reports
 * no local subnet, then starts the upgrade run and spins the command loop until the feedback
 * object holds an ending. CliUpgradeFeedback is attached to the run for its whole life. It turns
 * the run's state and progress calls into lines on err and into notices, and keeps the outcome
 * that decides the exit status. If the loop stops for a signal instead, StopForSignal interrupts
 * the run and tells what the switch was left with.
 */
#include "cli/tool/Upgrade.h"

#include "cli/PasswordSource.h"
#include "cli/ProgressLine.h"
#include "cli/tool/OutcomeExitCode.h"
#include "cli/tool/SignalWatch.h"
#include "files/FileIo.h"
#include "firmware/UpgradeFeedback.h"
#include "firmware/UpgradeRun.h"
#include "outcome/Lifetime.h"
#include "protocol/IpText.h"
#include "texts/OutcomeNotices.h"

#include <unistd.h>

#include <memory>
#include <optional>

namespace nelumo::cli {
namespace {

// The run's news on standard error: the state texts of the transfer, its progress line, and
// how each stage ended, kept for the command's exit status.
class CliUpgradeFeedback : public UpgradeFeedback {
public:
    CliUpgradeFeedback(const UpgradeCommand& command, UpgradeRun& run)
        : command_(command), run_(run) {
        // Attached here and detached in the destructor, so the run only reaches this object while
        // it exists.
        run_.Attach(this);
    }
    ~CliUpgradeFeedback() override { run_.Attach(nullptr); }

    // The step is posted to the command loop rather than run by the caller, wrapped by lifetime_'s
    // guard.
    void Later(std::function<void()> step) override {
        command_.loop.Post(lifetime_.Guard(std::move(step)));
    }
    void ShowState(std::string_view text) override {
        // The Start's own texts ("Wait....", "Trigger failed") are the window's; the command
        // line tells how Start ended instead.
        if (!transferring_) {
            return;
        }
        EndProgress();
        WriteMessage(command_.err, std::string(text));
    }
    void ShowProgress(const TransferProgress& progress) override {
        // The progress line is made and written only inside the posted step. It is made on the
        // first report, from its total and from whether err is a terminal.
        Later([this, progress] {
            if (!line_) {
                line_ = std::make_unique<ProgressLine>(progress.total, isatty(command_.err) == 1);
            }
            Write(line_->Update(progress.sent));
        });
    }
    void StartEnded(const Outcome& outcome) override {
        // A successful start only opens the transfer stage; ended_ stays empty, so the loop keeps
        // running.
        if (outcome.done()) {
            transferring_ = true;
            return;
        }
        // No answer to the trigger is told as kTriggerFailedText, and any other failure as its
        // notice when it has one. In both cases ended_ is set, which stops the loop.
        if (outcome.reason == OutcomeReason::NoAnswer) {
            WriteMessage(command_.err, kTriggerFailedText);
        } else if (const std::optional<Notice> notice = StartEndedNotice(outcome)) {
            command_.notices.Post(*notice);
        }
        ended_ = outcome;
    }
    void TransferEnded(const Outcome& outcome) override {
        EndProgress();
        transferring_ = false;
        if (outcome.done()) {
            return; // the result check follows
        }
        // Only a refusal by the switch posts a notice and ends the run as refused; any other
        // failure just records its outcome.
        if (outcome.reason == OutcomeReason::RefusedBySwitch) {
            if (const std::optional<Notice> notice = NoticeOf(outcome)) {
                command_.notices.Post(*notice);
            }
            run_.EndRefused();
        }
        ended_ = outcome;
    }
    // The result check's outcome, done or not, is what ends the run.
    void ResultKnown(const Outcome& outcome) override { ended_ = outcome; }

    // How the run ended; none while it goes on.
    const std::optional<Outcome>& Ended() const { return ended_; }
    // A signal came: the progress line is ended before what is told next.
    void Interrupted() { EndProgress(); }

private:
    void Write(const std::string& text) { files::WriteAll(command_.err, text); }
    void EndProgress() {
        if (line_) {
            Write(line_->Finish());
            line_.reset();
        }
    }

    const UpgradeCommand& command_;
    UpgradeRun& run_;
    bool transferring_ = false;
    std::optional<Outcome> ended_;
    std::unique_ptr<ProgressLine> line_;
    Lifetime lifetime_; // last: its guarded callbacks end first
};

enum class Answer { Yes, No, Interrupted };

// The subnet question, on a terminal; elsewhere the answer is no.
Answer AskToGoOn(const UpgradeCommand& command) {
    const MessageBoxRequest question = NoSubnetQuestion();
    WriteMessage(command.err, question.text);
    // When input is not a terminal, the question is still shown but the answer is no.
    if (isatty(command.in) != 1) {
        WriteMessage(command.err, "Not upgraded: no terminal to answer on.");
        return Answer::No;
    }
    const std::string prompt = "[y/N] ";
    [[maybe_unused]] const ssize_t shown = write(command.err, prompt.data(), prompt.size());
    std::string answer;
    char c = 0;
    // Characters are gathered until a newline or a failed read. Only exactly "y", "Y" or "yes"
    // count as yes, so "" or "yes " is no. If WaitToRead returns false, the question counts as
    // interrupted.
    while (WaitToRead(command.in, command.signalFd)) {
        if (read(command.in, &c, 1) != 1 || c == '\n') {
            return answer == "y" || answer == "Y" || answer == "yes" ? Answer::Yes : Answer::No;
        }
        answer += c;
    }
    // The question's line is ended before the message that follows.
    [[maybe_unused]] const ssize_t ended = write(command.err, "\n", 1);
    return Answer::Interrupted;
}

// A signal came while the upgrade ran: it is wound up where it stands, and told.
ExitCode StopForSignal(const UpgradeCommand& command, UpgradeRun& run,
                       CliUpgradeFeedback& feedback) {
    char text[kDottedTextSize];
    FormatIpText(run.TargetAddress(), text);
    const std::string address = text;
    const UpgradeRun::Interruption interruption = run.Interrupt();
    feedback.Interrupted();
    // Ready and Starting mean nothing was sent. An incomplete transfer tells its counts, for
    // example 40960 of 1048576 bytes. A complete transfer, Checking and Ended fall through to the
    // whole-image message.
    switch (interruption.stage) {
    case UpgradeStage::Ready:
    case UpgradeStage::Starting:
        return command.stopped("the upgrade of " + address +
                               " was cancelled before its transfer began; the switch keeps its "
                               "firmware.");
    case UpgradeStage::Transferring:
        if (!interruption.complete) {
            return command.stopped("the upgrade of " + address + " was cancelled after " +
                                   std::to_string(interruption.sent) + " of " +
                                   std::to_string(interruption.total) +
                                   " bytes; the switch keeps its firmware.");
        }
        break;
    case UpgradeStage::Checking:
    case UpgradeStage::Ended:
        break;
    }
    return command.stopped(address +
                           " has the whole image and restarts with it; its result was not "
                           "awaited.");
}

} // namespace

ExitCode UpgradeFirmware(const UpgradeCommand& command, const std::string& password,
                         const std::string& path) {
    FirmwareUpgrade& firmware = command.firmware;
    const Expected<UpgradeCheck, Outcome> checked = firmware.CheckUpgrade(command.target);
    // A failed check posts its notice when it has one and returns that outcome's exit code before
    // anything is sent.
    if (!checked) {
        if (const std::optional<Notice> notice = NoticeOf(checked.error())) {
            command.notices.Post(*notice);
        }
        return ExitCodeOf(checked.error());
    }
    // Only NoLocalSubnet asks the question. A no is a local error, and an interrupted question
    // stops with nothing sent.
    if (*checked == UpgradeCheck::NoLocalSubnet) {
        switch (AskToGoOn(command)) {
        case Answer::Yes:
            break;
        case Answer::No:
            return ExitCode::LocalError;
        case Answer::Interrupted:
            return command.stopped(kNothingSentText);
        }
    }
    UpgradeRun& run = firmware.BeginUpgrade(command.target);
    CliUpgradeFeedback feedback(command, run);
    run.Start(password, path);
    // Only a loop that stopped before the run ended and reports itself interrupted is handled as a
    // signal.
    const bool over = command.loop.RunUntil([&] { return feedback.Ended().has_value(); });
    if (!over && command.loop.Interrupted()) {
        return StopForSignal(command, run, feedback);
    }
    // A loop that stopped without an ending for any other reason counts as no answer.
    return ExitCodeOf(feedback.Ended().value_or(Outcome::NoAnswer()));
}

} // namespace nelumo::cli
