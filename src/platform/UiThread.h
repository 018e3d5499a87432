#pragma once

#include <functional>

namespace nelumo {

// Runs work on the thread that owns the windows. A worker thread that must show a message
// box hands it over and waits until it is closed.
class UiThread {
public:
    virtual ~UiThread() = default;
    virtual void RunAndWait(const std::function<void()>& work) = 0;
};

} // namespace nelumo
