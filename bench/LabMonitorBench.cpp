// Monitoring under load, in the test LAN with 256 simulated switches:
//   - one poll cycle to 256 monitored switches: how long the sends take, and how long until
//     every reply is handled;
//   - a trap storm of 5,000 traps per second for 30 seconds: every trap logged and counted,
//     and the longest gap between two 10 ms timer events of the main window.
//
//   ./scripts/bench          (runs this through scripts/lab --switches 256)
#include "app/PelloraDlg.h"

#include "net/UdpSocket.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "platform/qt/QtTimers.h"
#include "settings/CfgFolder.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace nelumo;

namespace {

// Runs the event loop as the program's own does, without the pauses of QTest's waits,
// until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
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

int CountTrapLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int traps = 0;
    while (std::getline(in, line))
        traps += line.find(" Trap :storm ") != std::string::npos;
    return traps;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!std::getenv("NELUMO_LAB")) {
        std::fprintf(stderr, "bench_lab_monitoring runs only inside scripts/lab\n");
        return 2;
    }
    const std::string cfg = GetCfgFolder();
    std::remove((cfg + "/syslog.log").c_str());
    std::remove((cfg + "/monitor.cfg").c_str());

    test::FakeMessageBoxes boxes;
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    SystemClock clock;
    CPelloraDlg dialog(
        MainWindowServices{boxes, timers, &UdpSocket::Create, cfg, fileDialogs, desktop, clock});
    timers.SetContext(&dialog);
    if (!dialog.OnInitDialog())
        return 1;
    dialog.show();

    // 256 switches into the Monitor List.
    static_cast<QPushButton*>(dialog.Control(ui::IDC_DISCOVER))->click();
    WaitUntil([&] { return dialog.discoveryList().RowCount() >= 256; }, 20000);
    WaitUntil([] { return false; }, 1000);
    for (int row = 0; row < dialog.discoveryList().RowCount(); ++row)
        dialog.discoveryList().SetSelected(row, true);
    static_cast<QPushButton*>(dialog.Control(ui::IDC_ADD_TO_MONITOR))->click();
    const int monitored = dialog.monitorList().RowCount();
    std::printf("monitored switches: %d\n", monitored);

    // One poll cycle.
    for (int i = 0; i < monitored; ++i)
        dialog.tables().monitorTable.slots[size_t(i)].answered = 0;
    QElapsedTimer clockCycle;
    clockCycle.start();
    const int sent = dialog.pollThread()->PollCycle();
    const double sendMs = double(clockCycle.nsecsElapsed()) / 1e6;
    auto allAnswered = [&] {
        for (int i = 0; i < monitored; ++i)
            if (dialog.tables().monitorTable.slots[size_t(i)].answered != 1)
                return false;
        return true;
    };
    const bool answered = WaitUntil(allAnswered, 10000);
    const double repliesMs = double(clockCycle.nsecsElapsed()) / 1e6;
    std::printf("poll cycle: %d polls sent in %.2f ms; every reply handled after %.2f ms (%s)\n",
                sent, sendMs, repliesMs, answered ? "all answered" : "NOT all answered");

    // The trap storm, with the window's event loop watched by a 10 ms timer.
    dialog.livenessTimer()->stop(); // silent switches are not the subject here
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    const int rate = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    QProcess storm;
    storm.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nelumo-agent"),
                {QStringLiteral("--send-control"),
                 QString::fromLocal8Bit(std::getenv("NELUMO_AGENT_CONTROL")),
                 QStringLiteral("storm"), QString::number(rate), QString::number(seconds)});
    sinceTick.start();
    watch.start();
    WaitUntil([&] { return storm.state() == QProcess::NotRunning; }, (seconds + 30) * 1000);
    const std::string reply = storm.readAllStandardOutput().trimmed().toStdString();
    const int stormSent = reply.rfind("ok ", 0) == 0 ? std::atoi(reply.c_str() + 3) : -1;
    WaitUntil([&] { return dialog.trapStore().trapCount >= stormSent; }, 30000);
    WaitUntil([] { return false; }, 500);
    watch.stop();
    const int logged = CountTrapLines(cfg + "/syslog.log");
    std::printf("trap storm: %d per second for %d s; agent sent %d, trapCount %d, trap lines "
                "logged %d; longest gap between 10 ms timer events %.1f ms; message boxes %zu\n",
                rate, seconds, stormSent, dialog.trapStore().trapCount, logged,
                double(longestGapNs) / 1e6, boxes.shown.size());
    dialog.Shutdown();
    const bool ok = answered && stormSent > 0 && dialog.trapStore().trapCount == stormSent &&
                    logged == stormSent;
    return ok ? 0 : 1;
}
