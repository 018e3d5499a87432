#pragma once

#include "firmware/TftpEngine.h"
#include "firmware/ThreadTimers.h"
#include "firmware/TransferSocket.h"

#include <atomic>
#include <functional>
#include <thread>

namespace nelumo {

// Runs a firmware transfer on a thread of its own. While it runs, the engine, its socket and
// its timers belong to that thread: it waits for the next datagram or the next timer in one
// poll, hands each to the engine, and goes on until the transfer ends by itself (given up,
// finished) or Stop is called. Before Run and after Stop they are the caller's again.
class TransferThread {
public:
    // onEnded runs on the transfer's thread when the transfer ended by itself; the owner then
    // calls Stop from its own thread.
    TransferThread(TftpEngine& engine, TransferSocket& socket, ThreadTimers& timers,
                   std::function<void()> onEnded);
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    // Starts the thread on a transfer the caller has started (TftpEngine::StartTransfer).
    void Run();
    // Asks the thread to end, wakes it and waits for it. Safe to call when none runs.
    void Stop();
    // A thread was started and not yet stopped.
    bool Running() const { return thread_.joinable(); }

private:
    void Loop();
    void Wake();

    TftpEngine& engine_;
    TransferSocket& socket_;
    ThreadTimers& timers_;
    std::function<void()> onEnded_;
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1;
    std::thread thread_;
};

} // namespace nelumo
