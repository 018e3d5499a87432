/*
 * Runs one firmware upgrade over many switches. Run seeds one result per target, then alternates
 * between two things. StartNext begins upgrades while the parallel limit, the canary gate and the
 * failure limit allow. The event loop runs until some upgrade ended or another may start. Each
 * started switch has an Active entry holding its UpgradeRun and a Feedback that the run reports
 * to; Collect turns each ended Feedback into the switch's result. A first signal stops new starts,
 * a second cancels what runs, and targets never started are marked at the end.
 */
#include "cli/tool/RollOut.h"

#include "cli/tool/CliNotices.h"
#include "cli/tool/OutcomeExitCode.h"
#include "devices/DeviceColumns.h"
#include "firmware/UpgradeFeedback.h"
#include "firmware/UpgradeResultCheck.h"
#include "firmware/UpgradeRun.h"
#include "outcome/Lifetime.h"
#include "protocol/FieldText.h"
#include "texts/OutcomeNotices.h"

#include <algorithm>
#include <optional>

namespace nelumo::cli {

// How one switch's run went, kept for its result line: its stages' ends and the words that
// came with them.
class RollOutRunner::Feedback : public UpgradeFeedback {
public:
    Feedback(RollOutRunner& owner, UpgradeRun& run, std::string name)
        : owner_(owner), run_(run), name_(std::move(name)) {
        // Attached here and detached in the destructor, so the run reports only to a living
        // Feedback.
        run_.Attach(this);
    }
    ~Feedback() override { run_.Attach(nullptr); }

    void Later(std::function<void()> step) override {
        // The step goes to the loop's thread wrapped by lifetime_'s Guard.
        owner_.services_.loop.Post(lifetime_.Guard(std::move(step)));
    }
    // The transfer's own last words ("Firmware upgrade failed, ..."), which a transfer that
    // ends without an answer leaves as its switch's message, as a run of it alone tells them.
    void ShowState(std::string_view text) override {
        if (transferring_) {
            // Only text shown during the transfer is kept, so words from the start stage never
            // become the fallback message.
            state_ = text;
        }
    }
    void ShowProgress(const TransferProgress&) override {}
    void StartEnded(const Outcome& outcome) override {
        if (outcome.done()) {
            // A successful start leaves ended_ empty: the switch stays active until its transfer
            // ends.
            transferring_ = true;
            owner_.Say(name_ + ": the switch took the trigger; the image is on its way.");
            return;
        }
        // The message is chosen in order: the fixed trigger text for no answer, then the start's
        // own notice, then the general notice of the outcome.
        if (outcome.reason == OutcomeReason::NoAnswer) {
            message_ = kTriggerFailedText;
        } else if (const std::optional<Notice> notice = StartEndedNotice(outcome)) {
            message_ = notice->text;
        } else if (const std::optional<Notice> refusal = NoticeOf(outcome)) {
            message_ = refusal->text; // the switch's refusal, told by the core as well
        }
        ended_ = outcome;
    }
    void TransferEnded(const Outcome& outcome) override {
        // Cleared first so that text shown after the end no longer overwrites state_.
        transferring_ = false;
        if (outcome.done()) {
            owner_.Say(name_ + ": the switch has the whole image and restarts.");
            return;
        }
        if (const std::optional<Notice> notice = NoticeOf(outcome)) {
            message_ = notice->text;
        } else {
            // With no notice for the outcome, the transfer's last words are used; they are empty
            // if none came.
            message_ = state_;
        }
        if (outcome.reason == OutcomeReason::RefusedBySwitch) {
            run_.EndRefused();
        }
        ended_ = outcome;
    }
    void ResultKnown(const Outcome& outcome) override {
        message_ = outcome.done() ? kUpgradeSucceededMessage : kUpgradeFailedMessage;
        ended_ = outcome;
    }

    const std::optional<Outcome>& Ended() const { return ended_; }
    const std::string& Message() const { return message_; }
    void SetEnded(ExitCode exit, std::string message) {
        // Set by cancellation. Collect prefers this exit code to the outcome's, and the Cancelled
        // outcome makes Ended() hold so the entry is collected.
        stopped_ = exit;
        message_ = std::move(message);
        ended_ = Outcome::Cancelled();
    }
    std::optional<ExitCode> Stopped() const { return stopped_; }

private:
    RollOutRunner& owner_;
    UpgradeRun& run_;
    std::string name_;
    std::optional<Outcome> ended_;
    std::optional<ExitCode> stopped_;
    std::string message_;
    bool transferring_ = false;
    std::string state_;
    Lifetime lifetime_; // last: its guarded callbacks end first
};

struct RollOutRunner::Active {
    size_t index;
    TargetRef target;
    // Refers to the run that BeginUpgrade returned; the entry does not own it.
    UpgradeRun* run;
    std::unique_ptr<Feedback> feedback;
};

RollOutRunner::RollOutRunner(const RollOutServices& services, const RollOut& settings,
                             std::string password, std::string image)
    : services_(services), settings_(settings), password_(std::move(password)),
      image_(std::move(image)) {}

RollOutRunner::~RollOutRunner() {
    // Overwrites the password's characters before the string is destroyed.
    std::fill(password_.begin(), password_.end(), '\0');
}

void RollOutRunner::Say(const std::string& text) const {
    WriteMessage(services_.err, text);
}

std::string RollOutRunner::VersionNow(const TargetRef& target) const {
    // The answer that ended the result check is in the Discovery List; a poll's in the
    // Monitor List.
    const std::optional<SwitchRecord> monitored = services_.lists.MonitorRecord(target.index);
    const std::string mac = monitored ? std::string(FieldText(monitored->macText)) : "";
    // The MAC comes from the Monitor List record at the target's index. Without such a record the
    // MAC is empty, and the version falls back to the monitored record or to empty.
    if (const auto slot = services_.lists.FindDiscoverySlot(mac, MatchBy::Mac)) {
        return VersionText(services_.lists.Tables().discoveryTable[*slot]);
    }
    return monitored ? VersionText(*monitored) : "";
}

void RollOutRunner::Begin(size_t index, const RollOutTarget& target) {
    SwitchResult& result = results_[index];
    if (target.refused) {
        // A target refused before the run counts as a failure at once, so it also weighs on the
        // canary gate and on --max-failures.
        result = *target.refused;
        ++failures_;
        return;
    }
    const Expected<UpgradeCheck, Outcome> checked = services_.firmware.CheckUpgrade(target.target);
    // A check that failed, or a switch sharing no subnet with the workstation, is never started
    // and counts as a failure. The check's error maps through ExitCodeOf, and no subnet is a local
    // error.
    if (!checked || *checked == UpgradeCheck::NoLocalSubnet) {
        result.exit = checked ? ExitCode::LocalError : ExitCodeOf(checked.error());
        result.message = checked ? "No address of this workstation is in the switch's subnet: "
                                   "not upgraded (upgrade it alone to be asked)."
                                 : NoticeOf(checked.error()).value_or(Notice{}).text;
        ++failures_;
        return;
    }
    UpgradeRun& run = services_.firmware.BeginUpgrade(target.target, OtherRuns::Keep);
    auto active = std::make_unique<Active>(Active{index, target.target, &run, nullptr});
    // The Feedback is attached before Start, so the run's first reports already reach it.
    active->feedback = std::make_unique<Feedback>(*this, run, target.name);
    Say(target.name + ": upgrading.");
    run.Start(password_, image_);
    active_.push_back(std::move(active));
}

void RollOutRunner::StartNext(const std::vector<RollOutTarget>& targets) {
    const size_t canaries = size_t(settings_.canary);
    // Nothing more starts once leftOut_ holds a reason.
    while (leftOut_.empty() && next_ < targets.size() && CanStartAnother()) {
        // The switches after the canaries wait until every canary came back.
        if (canaries > 0 && next_ == canaries) {
            if (!active_.empty()) {
                return;
            }
            if (failures_ > 0) {
                leftOut_ = "a canary did not come back.";
                return;
            }
        }
        // A limit of 0 means no limit. With a limit of 3, the third failure stops starts with "3
        // upgrades failed (--max-failures 3)."
        if (settings_.maxFailures > 0 && failures_ >= settings_.maxFailures) {
            leftOut_ = std::to_string(failures_) + " upgrades failed (--max-failures " +
                       std::to_string(settings_.maxFailures) + ").";
            return;
        }
        const size_t index = next_++;
        Begin(index, targets[index]);
    }
}

bool RollOutRunner::CanStartAnother() const {
    // One Start at a time: each renews the group membership, which another Start's
    // trigger exchange must not meet half way. The transfers overlap.
    return active_.size() < size_t(std::max(settings_.parallel, 1)) &&
           std::none_of(active_.begin(), active_.end(), [](const std::unique_ptr<Active>& active) {
               return active->run->Stage() == UpgradeStage::Starting;
           });
}

void RollOutRunner::Collect() {
    // Removes each ended entry after writing its result. Successful switches get their current
    // version as a second extra, and every other exit adds to failures_.
    std::erase_if(active_, [this](const std::unique_ptr<Active>& active) {
        const std::optional<Outcome>& ended = active->feedback->Ended();
        if (!ended) {
            return false;
        }
        SwitchResult& result = results_[active->index];
        result.exit = active->feedback->Stopped().value_or(ExitCodeOf(*ended));
        result.message = active->feedback->Message();
        if (result.exit == ExitCode::Done) {
            result.extra.push_back(VersionNow(active->target));
        }
        if (result.exit != ExitCode::Done) {
            ++failures_;
        }
        Say(result.target + ": " + result.message);
        return true;
    });
}

void RollOutRunner::CancelRunning() {
    for (const std::unique_ptr<Active>& active : active_) {
        if (active->feedback->Ended()) {
            continue;
        }
        // Interrupt reports the stage reached and, during a transfer, the bytes sent; the message
        // is chosen from these.
        const UpgradeRun::Interruption interruption = active->run->Interrupt();
        std::string message;
        switch (interruption.stage) {
        case UpgradeStage::Ready:
        case UpgradeStage::Starting:
            message = "Cancelled before its transfer began; the switch keeps its firmware.";
            break;
        case UpgradeStage::Transferring:
            message = interruption.complete
                          ? "It has the whole image and restarts with it; its result was not "
                            "awaited."
                          : "Cancelled after " + std::to_string(interruption.sent) + " of " +
                                std::to_string(interruption.total) +
                                " bytes; the switch keeps its firmware.";
            break;
        case UpgradeStage::Checking:
        case UpgradeStage::Ended:
            message = "It has the whole image and restarts with it; its result was not awaited.";
            break;
        }
        // Marks the entry ended, so the next Collect removes it with an Interrupted exit.
        active->feedback->SetEnded(ExitCode::Interrupted, message);
    }
}

void RollOutRunner::OnSignal() {
    // A first signal only stops new starts and keeps any earlier reason; each later signal cancels
    // the runs still under way.
    if (signals_++ == 0) {
        if (leftOut_.empty()) {
            leftOut_ = "stopped by a signal.";
        }
        Say("No new upgrade starts; the " + std::to_string(active_.size()) +
            " under way finish. Another Ctrl-C cancels them.");
        return;
    }
    CancelRunning();
}

std::vector<SwitchResult> RollOutRunner::Run(const std::vector<RollOutTarget>& targets) {
    results_.clear();
    for (const RollOutTarget& target : targets) {
        // Every result starts as Done, with the version before the upgrade as its first extra.
        results_.push_back({target.name, ExitCode::Done, {}, {target.before}});
    }
    StartNext(targets);
    while (!active_.empty()) {
        // Also wakes when another switch may start, such as when a run leaves its Starting stage,
        // so a free parallel slot is filled without waiting for a run to end.
        const bool someEnded = services_.loop.RunUntil([this, &targets] {
            const bool ended = std::any_of(active_.begin(), active_.end(), [](const auto& active) {
                return active->feedback->Ended().has_value();
            });
            const bool more = leftOut_.empty() && next_ < targets.size() && CanStartAnother();
            return ended || more;
        });
        if (!someEnded) {
            // The loop cannot wait any more (its poll failed): what runs is wound up.
            signals_ = std::max(signals_, 1);
            leftOut_ = leftOut_.empty() ? "the command's loop failed." : leftOut_;
            CancelRunning();
        }
        Collect();
        StartNext(targets);
    }
    // Indices from next_ on never reached Begin, so they are the ones left out.
    for (size_t i = next_; i < results_.size(); ++i) {
        results_[i].exit = ExitCode::LocalError;
        results_[i].message = "Not started: " + leftOut_;
        results_[i].started = false;
    }
    for (SwitchResult& result : results_) {
        // Each result ends with exactly two extras, before and after; the second is empty when the
        // switch did not end Done.
        result.extra.resize(2);
    }
    return results_;
}

} // namespace nelumo::cli
