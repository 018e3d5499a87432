/*
 * Checks after a transfer whether the switch came back. Start schedules SendPasses after
 * kRestartWaitMs, which enables broadcast and runs the first Pass. Each Pass clears the lists and
 * the rediscovery flag, sends a discovery request and schedules AfterPass a second later, which
 * ends the check or runs the next pass. Every scheduled step goes through lifetime_, so a new
 * Start silences the earlier chain, and End clears running_ before onEnded_ hears the outcome.
 */
#include "firmware/UpgradeResultCheck.h"

#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

UpgradeResultCheck::UpgradeResultCheck(UpgradeContext& context, Sockets& sockets,
                                       DeviceLists& lists, const EcfSettings& settings,
                                       Notices& notices, Timers& timers, Ended onEnded)
    : context_(context), sockets_(sockets), lists_(lists), settings_(settings), notices_(notices),
      timers_(timers), onEnded_(std::move(onEnded)) {}

void UpgradeResultCheck::Start() {
    // A check still running for an earlier upgrade gives way: its steps lose their owner.
    lifetime_.End();
    running_ = true;
    timers_.SingleShot(kRestartWaitMs, lifetime_.Guard([this] { SendPasses(); }));
}

void UpgradeResultCheck::SendPasses() {
    if (sockets_.Closed()) {
        End(Outcome::Cancelled());
        return;
    }
    if (!sockets_.broadcastSocket().SetBroadcast()) {
        notices_.Error("Set socketopt error");
        End(Outcome::Local(LocalFailure::BroadcastNotAllowed));
        return;
    }
    // The count restarts at zero, so the first Pass makes it 1.
    context_.SetResultPassCount(0);
    Pass();
}

void UpgradeResultCheck::Pass() {
    if (sockets_.Closed()) {
        End(Outcome::Cancelled());
        return;
    }
    // Counting before sending means AfterPass sees the number of passes already sent: the wait
    // after the 110th ends the check.
    context_.SetResultPassCount(context_.ResultPassCount() + 1);
    lists_.ClearDiscoveryList();
    // Cleared before the request, so only a reply heard during this pass sets the flag AfterPass
    // reads.
    context_.SetRediscovered(0);
    uint8_t request[kHeaderSize];
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    // Both sends must succeed; a failed broadcast skips the group send.
    if (!sockets_.SendBroadcast(request, sizeof request) ||
        !sockets_.SendToGroup(request, sizeof request)) {
        notices_.Error("Please make sure your computer has an IP address.");
        End(Outcome::Local(LocalFailure::DiscoveryBroadcastFailed));
        return;
    }
    timers_.SingleShot(kResultPassMs, lifetime_.Guard([this] { AfterPass(); }));
}

void UpgradeResultCheck::AfterPass() {
    const bool back = context_.Rediscovered() == UpgradeContext::kSet;
    // The count rises by one per pass from 1, so equality is reached; a switch heard in the last
    // pass still counts as success.
    if (context_.ResultPassCount() == kMaxResultPasses || back) {
        context_.SetResultPassCount(0);
        Finish(back);
        return;
    }
    Pass();
}

void UpgradeResultCheck::Finish(bool succeeded) {
    if (succeeded) {
        notices_.Post(Notice{kUpgradeSucceededMessage, "Information", MessageIcon::Information});
    } else {
        notices_.Post(Notice{kUpgradeFailedMessage, "Information", MessageIcon::Warning});
    }
    // The box is posted before onEnded_ hears how the check ended.
    End(succeeded ? Outcome::Done() : Outcome::NoAnswer());
}

void UpgradeResultCheck::End(const Outcome& outcome) {
    running_ = false;
    if (onEnded_) {
        onEnded_(outcome);
    }
}

} // namespace nelumo
