#include "firmware/UpgradeResultCheck.h"

#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

namespace {

// A step that runs only while its owner lives.
template <typename Step>
std::function<void()> Guarded(const std::shared_ptr<int>& alive, Step step) {
    return [weak = std::weak_ptr<int>(alive), step] {
        if (weak.lock()) {
            step();
        }
    };
}

} // namespace

UpgradeResultCheck::UpgradeResultCheck(UpgradeContext& context, Sockets& sockets,
                                       DeviceLists& lists, const EcfSettings& settings,
                                       Notices& notices, Timers& timers)
    : context_(context), sockets_(sockets), lists_(lists), settings_(settings), notices_(notices),
      timers_(timers) {}

void UpgradeResultCheck::Start() {
    // A check still running for an earlier upgrade gives way: its steps lose their owner.
    alive_ = std::make_shared<int>(0);
    running_ = true;
    timers_.SingleShot(kRestartWaitMs, Guarded(alive_, [this] { SendPasses(); }));
}

void UpgradeResultCheck::SendPasses() {
    if (sockets_.Closed()) {
        running_ = false;
        return;
    }
    if (!sockets_.broadcastSocket().SetBroadcast()) {
        running_ = false;
        notices_.Error("Set socketopt error");
        return;
    }
    context_.SetResultPassCount(0);
    Pass();
}

void UpgradeResultCheck::Pass() {
    if (sockets_.Closed()) {
        running_ = false;
        return;
    }
    context_.SetResultPassCount(context_.ResultPassCount() + 1);
    lists_.ClearDiscoveryList();
    context_.SetRediscovered(0);
    uint8_t request[kHeaderSize];
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    if (!sockets_.SendBroadcast(request, sizeof request) ||
        !sockets_.SendToGroup(request, sizeof request)) {
        running_ = false;
        notices_.Error("Please make sure your computer has an IP address.");
        return;
    }
    timers_.SingleShot(kResultPassMs, Guarded(alive_, [this] { AfterPass(); }));
}

void UpgradeResultCheck::AfterPass() {
    const bool back = context_.Rediscovered() == UpgradeContext::kSet;
    if (context_.ResultPassCount() == kMaxResultPasses || back) {
        context_.SetResultPassCount(0);
        Finish(back);
        return;
    }
    Pass();
}

void UpgradeResultCheck::Finish(bool succeeded) {
    running_ = false;
    if (succeeded) {
        notices_.Post(Notice{kUpgradeSucceededMessage, "Information", MessageIcon::Information});
    } else {
        notices_.Post(Notice{kUpgradeFailedMessage, "Information", MessageIcon::Warning});
    }
}

} // namespace nelumo
