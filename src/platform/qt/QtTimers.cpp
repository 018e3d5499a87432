#include "platform/qt/QtTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace nelumo {

void QtTimers::SingleShot(int milliseconds, std::function<void()> step) {
    QObject* context = context_ ? context_ : QCoreApplication::instance();
    QTimer::singleShot(milliseconds, context, std::move(step));
}

} // namespace nelumo
