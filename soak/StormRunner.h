#pragma once

#include "AgentControl.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace nelumo::soak {

// Trap storms in bursts for as long as it runs: the switches with a trap receiver send RATE
// traps per second for SECONDS seconds, then pause, then storm again. The agent answers each
// storm with the number of traps its socket took, once the storm is over.
class StormRunner {
public:
    StormRunner(const AgentControl& agent, int rate, int seconds, int pauseSeconds);
    ~StormRunner();
    StormRunner(const StormRunner&) = delete;
    StormRunner& operator=(const StormRunner&) = delete;

    void Start();
    // Starts no further storm; the one under way runs to its end.
    void RequestStop();
    // Whether the thread has ended (after RequestStop, once the last storm is over).
    bool Finished() const { return finished_.load(); }
    // RequestStop, then waits until the storm under way has ended.
    void Stop();

    long TrapsSent() const { return trapsSent_.load(); }
    int Storms() const { return storms_.load(); }
    // Storms whose answer was not "ok SENT".
    int FailedStorms() const { return failed_.load(); }

private:
    void Run();
    void RunStorms();

    const AgentControl& agent_;
    const int rate_;
    const int seconds_;
    const int pauseSeconds_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<long> trapsSent_{0};
    std::atomic<int> storms_{0};
    std::atomic<int> failed_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace nelumo::soak
