#pragma once

#include "devices/DeviceTable.h"
#include "net/DatagramSocket.h"
#include "platform/Notices.h"
#include "protocol/PacketHeader.h"
#include "settings/EcfSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace nelumo {

inline constexpr int kDefaultRefreshSeconds = 15;
inline constexpr const char* kPollFailedMessage = "Unable to poll device in Monitor List";

// Writes the 40-byte CMD_POLL request with the settings' tag into out.
void BuildPollRequest(uint8_t (&out)[kHeaderSize], const EcfSettings& settings);

// The poll thread: sends CMD_POLL to every monitored switch, then sleeps for
// refreshSeconds, over and over. The first cycle goes out as soon as it starts.
//
// Each slot's address is read and its request accounted for under the table's lock
// (DeviceTables::NotePollSent), so no slot is sent to half-written and no count is lost
// against a reply. A failed send leaves a notice ("Unable to poll device in Monitor List") and
// the cycle goes on.
//
// Stop() (also run by the destructor) wakes the thread from its sleep and joins it. Once
// a stop has been asked for, the thread sends and tells nothing more. Call Stop() before
// the socket is closed.
class PollThread {
public:
    PollThread(DeviceTables& tables, DatagramSocket& socket, const EcfSettings& settings,
               Notices& notices);
    ~PollThread();
    PollThread(const PollThread&) = delete;
    PollThread& operator=(const PollThread&) = delete;

    // Starts the thread; does nothing when it already runs.
    void Start();
    // Asks the thread to end and waits for it. Safe to call more than once.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // One poll cycle on the calling thread: builds the request from the settings and sends
    // it to every used monitor slot, from slot 0 up to the first whose address is 0.
    // Returns the number of datagrams sent successfully.
    int PollCycle();

    // The refresh period in seconds: written by the refresh-time menu on the UI thread,
    // read by the thread each time it goes to sleep (a sleep under way keeps its length).
    void SetRefreshSeconds(int seconds) { refreshSeconds_.store(seconds); }
    int RefreshSeconds() const { return refreshSeconds_.load(); }
    // Poll cycles the thread has sent so far.
    int CompletedCycles() const { return completedCycles_.load(); }

private:
    void Run();
    int SendCycle(const uint8_t (&request)[kHeaderSize]);
    bool StopRequested();

    DeviceTables& tables_;
    DatagramSocket& socket_;
    const EcfSettings& settings_;
    Notices& notices_;

    std::mutex stopLock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<int> refreshSeconds_{kDefaultRefreshSeconds};
    std::atomic<int> completedCycles_{0};
    std::thread thread_;
};

} // namespace nelumo
