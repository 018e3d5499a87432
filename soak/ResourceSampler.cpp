/*
 * Runs a sampling thread that, every period, appends the elapsed seconds, the resident memory and
 * the sanitizer-counted heap to a vector shared under one mutex. Start stamps the start time and
 * launches Run. Run holds the lock except while it waits on the condition variable, so Samples
 * copies the vector only between samples. Stop sets the flag under the lock, wakes the thread and
 * joins it. The destructor calls Stop too, and after a first join the thread is no longer
 * joinable.
 */
#include "ResourceSampler.h"

#include <cstdio>
#include <cstring>

// Present only when a sanitizer runtime is linked in.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace nelumo::soak {

long ResourceSampler::HeapInUseKb() {
    // The weak declaration resolves to null when no sanitizer runtime supplies the function, so -1
    // stands for "not counted".
    if (__sanitizer_get_current_allocated_bytes == nullptr)
        return -1;
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}

ResourceSampler::~ResourceSampler() {
    Stop();
}

void ResourceSampler::Start() {
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { Run(); });
}

void ResourceSampler::Stop() {
    {
        const std::lock_guard hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::vector<ResourceSampler::Sample> ResourceSampler::Samples() {
    const std::lock_guard hold(lock_);
    return samples_;
}

long ResourceSampler::ReadStatusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kb = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The colon check keeps a field name from matching a longer name that starts with it.
        // sscanf skips the spaces after the colon and stops before " kB". A missing field leaves
        // -1.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &kb);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

void ResourceSampler::Run() {
    std::unique_lock hold(lock_);
    for (;;) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        samples_.push_back(Sample{elapsed.count(), ReadStatusKb("VmRSS"), HeapInUseKb()});
        // wait_for drops the lock while waiting and returns true once stopping_ is set, so Stop
        // ends the loop without waiting out the period. A timeout returns false and takes the next
        // sample. The first sample is taken at once.
        if (wake_.wait_for(hold, period_, [this] { return stopping_; }))
            return;
    }
}

} // namespace nelumo::soak
