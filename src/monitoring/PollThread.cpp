/*
 * Sends the poll request to each used monitor slot, either once on the caller's thread (PollCycle)
 * or over and over on a background thread that Start launches into Run. Run builds the request
 * once, runs SendCycle, counts the cycle, then waits on wake_ for the refresh period. stopping_ is
 * shared between Stop, SendCycle and Run under stopLock_. SendCycle checks it before each slot and
 * again after a failed send, so a stop can cut a cycle short. Stop also notifies wake_ to end the
 * sleep.
 */
#include "monitoring/PollThread.h"

#include "protocol/Commands.h"

#include <chrono>

namespace nelumo {

void BuildPollRequest(uint8_t (&out)[kHeaderSize], const EcfSettings& settings) {
    BuildHeader(out, CMD_POLL, settings.headerTag);
}

PollThread::PollThread(DeviceTables& tables, DatagramSocket& socket, const EcfSettings& settings,
                       Notices& notices)
    : tables_(tables), socket_(socket), settings_(settings), notices_(notices) {}

PollThread::~PollThread() {
    Stop();
}

void PollThread::Start() {
    if (thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(stopLock_);
        // Reset under the lock so that a thread started again after a Stop does not end at once.
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void PollThread::Stop() {
    {
        const std::lock_guard lock(stopLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A thread joining itself throws std::system_error, so the join is skipped when Stop runs on
    // the poll thread itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

bool PollThread::StopRequested() {
    const std::lock_guard lock(stopLock_);
    return stopping_;
}

int PollThread::PollCycle() {
    uint8_t request[kHeaderSize];
    BuildPollRequest(request, settings_);
    return SendCycle(request);
}

int PollThread::SendCycle(const uint8_t (&request)[kHeaderSize]) {
    int sent = 0;
    for (int slot = 0; slot < kMaxDevices; ++slot) {
        if (StopRequested()) {
            break;
        }
        // Counts the request and reads the address under the table's lock.
        const uint32_t address = tables_.NotePollSent(slot);
        // Slots are read from 0 up, and the first address 0 ends the cycle, so no slot after it is
        // polled.
        if (address == 0) {
            break;
        }
        if (socket_.SendTo(address, settings_.agentPort, request, sizeof request)) {
            ++sent;
            continue;
        }
        // A stop asked for while the send was failing posts no notice.
        if (StopRequested()) {
            break;
        }
        notices_.Post(Notice{kPollFailedMessage, "Warning", MessageIcon::Warning});
    }
    return sent;
}

void PollThread::Run() {
    uint8_t request[kHeaderSize];
    BuildPollRequest(request, settings_);
    for (;;) {
        SendCycle(request);
        ++completedCycles_;
        // The period as it is now; a later change applies to the next sleep.
        const int seconds = refreshSeconds_.load();
        // A negative period becomes 0, so the wait returns at once and cycles follow back to back.
        // Widening to int64_t keeps seconds × 1000 from overflowing int; 15 gives 15000 ms.
        const auto period = std::chrono::milliseconds(int64_t(seconds > 0 ? seconds : 0) * 1000);
        std::unique_lock lock(stopLock_);
        // The predicate is checked under the lock before waiting, so a Stop that came before the
        // wait is not missed. The wait returns true only when stopping_ is set, which ends the
        // thread.
        if (wake_.wait_for(lock, period, [this] { return stopping_; })) {
            return;
        }
    }
}

} // namespace nelumo
