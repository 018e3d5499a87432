#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace nelumo::soak {

// Samples the process's resident memory (VmRSS of /proc/self/status) at a fixed period on a
// thread of its own, so that a busy window does not delay the samples.
class ResourceSampler {
public:
    struct Sample {
        double seconds; // since Start
        long rssKb;
        long heapKb; // live heap as the sanitizers' allocator counts it; -1 without one
    };

    explicit ResourceSampler(std::chrono::milliseconds period) : period_(period) {}
    ~ResourceSampler();
    ResourceSampler(const ResourceSampler&) = delete;
    ResourceSampler& operator=(const ResourceSampler&) = delete;

    void Start();
    void Stop();
    // The samples so far (a copy: the thread may still add).
    std::vector<Sample> Samples();

    // VmRSS or VmHWM of this process in kB; -1 when it cannot be read.
    static long ReadStatusKb(const char* field);
    // The bytes the program holds allocated, in kB, as AddressSanitizer's allocator counts
    // them (its own quarantine and bookkeeping left out); -1 in a build without it.
    static long HeapInUseKb();

private:
    void Run();

    const std::chrono::milliseconds period_;
    std::chrono::steady_clock::time_point start_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Sample> samples_;
    std::thread thread_;
};

} // namespace nelumo::soak
