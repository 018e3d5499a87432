#pragma once

#include <functional>

namespace nelumo {

// Runs work on the thread that owns the windows. A worker thread that must show a message
// box hands it over and waits until it is closed, or posts it and goes on.
class UiThread {
public:
    virtual ~UiThread() = default;
    virtual void RunAndWait(const std::function<void()>& work) = 0;
    // Runs the work on the window's thread later; the caller does not wait.
    virtual void Post(std::function<void()> work) = 0;
};

} // namespace nelumo
