#pragma once

// Runs the event loop as the program's own does until the condition holds or the time is
// up. QTest's waits pause 10 ms between rounds, which would hold back every block of a
// lock-step transfer and cap how many datagrams a second the window takes.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace nelumo::test {

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

} // namespace nelumo::test
