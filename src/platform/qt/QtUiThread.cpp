#include "platform/qt/QtUiThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace nelumo {

void QtUiThread::RunAndWait(const std::function<void()>& work) {
    if (QThread::currentThread() == context_->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(context_, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

} // namespace nelumo
