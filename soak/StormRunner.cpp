/*
 * Runs trap storms on a thread of its own until it is asked to stop. Start launches Run once;
 * RunStorms loops, sending one "storm RATE SECONDS" command to the agent, counting the answer,
 * then pausing. stopping_ is shared under lock_, and the condition variable wake_ lets RequestStop
 * cut a pause short; the counters are atomics, so other threads can read them while storms run.
 * finished_ turns true only when the loop has returned, and the destructor stops and joins the
 * thread.
 */
#include "StormRunner.h"

#include <chrono>
#include <string>

namespace nelumo::soak {

StormRunner::StormRunner(const AgentControl& agent, int rate, int seconds, int pauseSeconds)
    : agent_(agent), rate_(rate), seconds_(seconds), pauseSeconds_(pauseSeconds) {}

StormRunner::~StormRunner() {
    Stop();
}

void StormRunner::Start() {
    // A second Start while the thread exists does nothing, so only one storm loop ever runs for
    // this object.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
}

void StormRunner::RequestStop() {
    {
        // The flag is set under the lock that the pause's wait_for uses, so a pause that is under
        // way sees the change when notify_all wakes it.
        const std::lock_guard hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void StormRunner::Stop() {
    RequestStop();
    // Joining waits out a storm already sent, since Send only returns with the storm's answer.
    if (thread_.joinable())
        thread_.join();
}

void StormRunner::Run() {
    RunStorms();
    finished_.store(true);
}

void StormRunner::RunStorms() {
    // The command is the same for every storm; for example rate 200 and seconds 10 give "storm 200
    // 10".
    const std::string command = "storm " + std::to_string(rate_) + " " + std::to_string(seconds_);
    for (;;) {
        {
            // The flag is checked before each storm, so no storm starts after RequestStop.
            const std::lock_guard hold(lock_);
            if (stopping_)
                return;
        }
        // The answer comes when the storm has ended.
        const std::string answer = agent_.Send(command, seconds_ + 60);
        // A storm is counted whatever its answer was, so Storms() always equals the successful
        // storms plus FailedStorms().
        storms_.fetch_add(1);
        // rfind at position 0 is a prefix test: "ok 1500" adds 1500 to trapsSent_, and any other
        // answer counts as a failed storm.
        if (answer.rfind("ok ", 0) == 0)
            trapsSent_.fetch_add(std::stol(answer.substr(3)));
        else
            failed_.fetch_add(1);
        std::unique_lock hold(lock_);
        // wait_for with a predicate returns true as soon as stopping_ is set, which ends the loop
        // in the middle of a pause. After a full pause with no stop it returns false, and the next
        // storm starts.
        if (wake_.wait_for(hold, std::chrono::seconds(pauseSeconds_), [this] { return stopping_; }))
            return;
    }
}

} // namespace nelumo::soak
