#include "platform/qt/QtUiThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <thread>

namespace nelumo {
namespace {

TEST(QtUiThread, RunsWorkOnTheWindowThreadWhileTheWorkerWaits) {
    QObject window;
    QtUiThread ui(&window);
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        ui.RunAndWait([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    while (!ran)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtUiThread, CancelReleasesAWaitingWorkerAndDropsItsWork) {
    QObject window;
    QtUiThread ui(&window);
    std::atomic<bool> ran{false}, released{false};
    std::thread worker([&] {
        ui.RunAndWait([&] { ran = true; });
        released = true;
    });
    // The window thread does not run its events: without Cancel the worker would wait
    // for ever, and joining it would never end.
    ui.Cancel();
    worker.join();
    EXPECT_TRUE(released);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace nelumo
