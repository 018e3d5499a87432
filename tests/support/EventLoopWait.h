#pragma once

// Runs the event loop as the program's own does until the condition holds or the time is
// up. QTest's waits pause 10 ms between rounds, which would hold back every block of a
// lock-step transfer and cap how many datagrams a second the window takes.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace nelumo::test {

// A condition that costs something to look at (a question to the simulated switches) is
// looked at every pollMs instead.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 5) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(pollMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

} // namespace nelumo::test
