#pragma once

#include "platform/UiThread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;

namespace nelumo {

// Runs work on the thread of the context object (the main window) and waits for it.
// Cancel() releases every waiting thread and drops work not yet started, so that the
// window can stop a worker that is waiting for it without either waiting for the other.
class QtUiThread : public UiThread {
public:
    explicit QtUiThread(QObject* context) : context_(context) {}
    void RunAndWait(const std::function<void()>& work) override;
    void Post(std::function<void()> work) override;
    void Cancel();

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        bool cancelled = false;
    };
    QObject* context_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace nelumo
