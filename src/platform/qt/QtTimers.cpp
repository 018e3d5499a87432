#include "platform/qt/QtTimers.h"

#include <QCoreApplication>
#include <QTimer>

namespace nelumo {

void QtTimers::SingleShot(int milliseconds, std::function<void()> step) {
    QObject* context = context_ ? context_ : QCoreApplication::instance();
    // Precise: a coarse timer may be 5 % off, and the waits of the program keep their length.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, context, std::move(step));
}

} // namespace nelumo
