/*
 * Hands work to the thread of the context object through queued invocations, waiting for the
 * result in RunAndWait and not in Post. Every queued call and waiter holds its own reference to
 * one Shared block, whose cancelled flag and condition variable let Cancel release waiters and
 * drop work that has not started.
 */
#include "platform/qt/QtUiThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace nelumo {

void QtUiThread::RunAndWait(const std::function<void()>& work) {
    // On the context's own thread the work runs inline: queuing it and then waiting would block
    // the very event loop that has to run it.
    if (QThread::currentThread() == context_->thread()) {
        work();
        return;
    }
    auto shared = shared_;
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        context_,
        [shared, done, work] {
            {
                std::lock_guard lock(shared->lock);
                // Cancelled before it started: the work is dropped and done is never set, since
                // Cancel has already released the waiter.
                if (shared->cancelled)
                    return;
            }
            work();
            std::lock_guard lock(shared->lock);
            *done = true;
            shared->finished.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->lock);
    // Returns once the work has finished or Cancel is called. A Cancel that comes while the work
    // is running releases the waiter before the work ends.
    shared->finished.wait(lock, [&] { return *done || shared->cancelled; });
}

void QtUiThread::Post(std::function<void()> work) {
    auto shared = shared_;
    QMetaObject::invokeMethod(
        context_,
        [shared, work = std::move(work)] {
            {
                std::lock_guard lock(shared->lock);
                if (shared->cancelled)
                    return;
            }
            work();
        },
        Qt::QueuedConnection);
}

void QtUiThread::Cancel() {
    std::lock_guard lock(shared_->lock);
    shared_->cancelled = true;
    shared_->finished.notify_all();
}

} // namespace nelumo
