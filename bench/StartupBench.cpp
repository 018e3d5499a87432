// Start-up and idle cost of Nelumo, beside the floor that Qt itself sets.
//
//   bench_startup [--runs N] [--idle-seconds S]     inside scripts/lab, with 256 switches
//   scripts/x11 bench_startup --startup-only        the start-up alone, on an X server
//   bench_startup --child program|floor|floor-big --quit
//                                                    one start, for valgrind --tool=callgrind
//
// Start-up: the program is started N times, and so is a minimal Qt Widgets dialog of three
// controls built from a template the same way (the floor), and the same dialog at the main
// window's size (floor-big), in turns, each as a new process of this binary (same
// libraries, same loading). The time runs from starting the process to its
// window being shown (exposed and painted once); the resident memory (VmRSS) is read half a
// second later. All start on the platform this process has: offscreen by default, or a
// real display server (X, as under scripts/x11), which an operator's desktop has. The program runs
// exactly as installed: CPelloraApp::InitInstance, with its settings, sockets, poll thread and
// membership keeper. Idle: the main window, in this process, discovers the 256 simulated switches
// and monitors them all at the 15 s refresh; after a minute for the first polls to settle, the
// process's CPU time and the context switches of all its threads are counted over S seconds.
#include "app/MainWindowParts.h"
#include "app/PelloraApp.h"
#include "app/PelloraDlg.h"
#include "net/UdpSocket.h"
#include "platform/qt/QtTimers.h"
#include "platform/qt/TemplateWindow.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace nelumo {
namespace {

// Tells the parent, on stdout, that the window with the given caption has been shown.
// With quit, the process ends there: `valgrind --tool=callgrind` then counts the
// instructions of one start, which do not vary with the machine's load as times do.
class ShownReporter : public QObject {
public:
    ShownReporter(QString caption, bool quit) : caption_(std::move(caption)), quit_(quit) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            if (window->isExposed() && window->title() == caption_) {
                reported_ = true;
                // After this event has been handled: the window has painted.
                QTimer::singleShot(0, [quit = quit_] {
                    std::printf("shown\n");
                    std::fflush(stdout);
                    if (quit)
                        QCoreApplication::exit(0);
                });
            }
        }
        return false;
    }

private:
    QString caption_;
    bool quit_;
    bool reported_ = false;
};

int RunProgram(int argc, char** argv, bool quit) {
    CPelloraApp app(argc, argv);
    ShownReporter reporter(QStringLiteral("Tarvex Nelumo"), quit);
    app.installEventFilter(&reporter);
    return app.InitInstance();
}

// The floor: three controls from a template, built by the same code as every window; in a
// window of the floor's own size or of the main window's.
int RunFloor(int argc, char** argv, bool quit, bool mainWindowSize) {
    QApplication app(argc, argv);
    ShownReporter reporter(QStringLiteral("Floor"), quit);
    app.installEventFilter(&reporter);
    using K = ui::ControlKind;
    static constexpr ui::ControlTemplate controls[] = {
        {ui::kNoId, K::Static, "Password", 13, 13, 41, 10, ui::kNoStyle},
        {1132, K::Edit, "", 54, 13, 87, 12, ui::kPassword | ui::kBorder},
        {ui::IDOK, K::Button, "OK", 14, 31, 50, 14, ui::kDefaultButton},
    };
    static const ui::DialogTemplate floor{1, "Floor", 153, 57, "Arial", 8, true, false, controls};
    const ui::DialogTemplate& main = ui::MainWindowTemplate();
    static const ui::DialogTemplate wide{1,           "Floor",       main.width,
                                         main.height, main.fontName, main.fontPointSize,
                                         true,        false,         controls};
    QDialog dialog;
    BuildTemplateWindow(&dialog, mainWindowSize ? wide : floor);
    return dialog.exec();
}

struct Start {
    double milliseconds = 0;
    long residentKb = 0;
};

long ResidentKb(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

Start StartOnce(const char* mode) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QLatin1String(mode)});
    Start start;
    while (child.state() != QProcess::NotRunning && !child.canReadLine())
        child.waitForReadyRead(5000);
    start.milliseconds = double(clock.nsecsElapsed()) / 1e6;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        child.waitForFinished(500 - int(settle.elapsed()));
    start.residentKb = ResidentKb(child.processId());
    if (child.readLine().trimmed() != "shown")
        start.milliseconds = -1;
    child.kill();
    child.waitForFinished(5000);
    return start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void StartUp(int runs) {
    constexpr int kModes = 3;
    std::vector<double> time[kModes], memory[kModes];
    // The floor of the target, then the same three controls in a window of the main
    // window's size, then the program.
    const char* modes[kModes] = {"floor", "floor-big", "program"};
    StartOnce("floor"); // warms the page cache for all: they are one binary
    for (int i = 0; i < runs; ++i)
        for (int m = 0; m < kModes; ++m) {
            const Start s = StartOnce(modes[m]);
            if (s.milliseconds < 0) {
                std::fprintf(stderr, "%s did not show its window\n", modes[m]);
                std::exit(1);
            }
            time[m].push_back(s.milliseconds);
            memory[m].push_back(double(s.residentKb) / 1024.0);
        }
    std::printf("start-up to the window shown on the %s platform, median of %d (min-max):\n",
                qPrintable(QGuiApplication::platformName()), runs);
    for (int m = 0; m < kModes; ++m)
        std::printf("  %-9s %6.1f ms (%.1f-%.1f)   resident %5.1f MB (%.1f-%.1f)\n", modes[m],
                    Median(time[m]), *std::min_element(time[m].begin(), time[m].end()),
                    *std::max_element(time[m].begin(), time[m].end()), Median(memory[m]),
                    *std::min_element(memory[m].begin(), memory[m].end()),
                    *std::max_element(memory[m].begin(), memory[m].end()));
    std::printf("  program / floor: %.2f x the time, %+.1f MB resident\n",
                Median(time[2]) / Median(time[0]), Median(memory[2]) - Median(memory[0]));
    std::printf("  program / floor-big: %.2f x the time, %+.1f MB resident\n",
                Median(time[2]) / Median(time[1]), Median(memory[2]) - Median(memory[1]));
}

// Voluntary and involuntary context switches of every thread of this process: each
// wake-up of a sleeping thread is one.
long ContextSwitches() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::atol(line.c_str() + line.find(':') + 1);
    }
    return total;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop, sleeping between events as the program's own loop does.
void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Idle(const std::string& cfg, int seconds) {
    test::FakeMessageBoxes boxes;
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    SystemClock clock;
    CPelloraDlg dialog(
        MainWindowServices{boxes, timers, &UdpSocket::Create, cfg, fileDialogs, desktop, clock});
    timers.SetContext(&dialog);
    if (!dialog.OnInitDialog())
        std::exit(1);
    dialog.show();
    static_cast<QPushButton*>(dialog.Control(ui::IDC_DISCOVER))->click();
    Wait(5000);
    for (int row = 0; row < dialog.discoveryList().RowCount(); ++row)
        dialog.discoveryList().SetSelected(row, true);
    static_cast<QPushButton*>(dialog.Control(ui::IDC_ADD_TO_MONITOR))->click();
    const int monitored = dialog.monitorList().RowCount();
    Wait(60000); // the first polls, and the refresh settles at 15 s
    const double cpu = CpuSeconds();
    const long switches = ContextSwitches();
    QElapsedTimer wall;
    wall.start();
    Wait(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double used = CpuSeconds() - cpu;
    std::printf("idle with %d monitored switches at the 15 s refresh, over %.0f s:\n", monitored,
                elapsed);
    std::printf("  CPU %.1f ms per minute = %.3f %% of one core; %.1f wake-ups per second\n",
                used * 1000.0 * 60.0 / elapsed, used * 100.0 / elapsed,
                double(ContextSwitches() - switches) / elapsed);
    dialog.Shutdown();
}

} // namespace
} // namespace nelumo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --child program|floor|floor-big [--quit]: one start, as the parent runs it.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const bool quit = argc == 4 && std::strcmp(argv[3], "--quit") == 0;
        if (std::strcmp(argv[2], "program") == 0)
            return nelumo::RunProgram(argc, argv, quit);
        return nelumo::RunFloor(argc, argv, quit, std::strcmp(argv[2], "floor-big") == 0);
    }
    int runs = 15, idleSeconds = 120;
    bool startupOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--startup-only") == 0)
            startupOnly = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--idle-seconds") == 0)
            idleSeconds = std::max(10, std::atoi(argv[++i]));
    }
    QApplication app(argc, argv);
    if (!std::getenv("NELUMO_LAB")) {
        std::fprintf(stderr, "bench_startup runs only inside scripts/lab\n");
        return 2;
    }
    // Every start finds the settings the build made, in the cfg folder of either layout.
    QTemporaryDir home;
    const std::string settings =
        QCoreApplication::applicationDirPath().toStdString() + "/cfg/define.ecf";
    const std::string cfg = home.path().toStdString() + "/nelumo/cfg";
    std::filesystem::create_directories(cfg);
    std::filesystem::copy_file(settings, cfg + "/define.ecf");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    std::filesystem::remove(QCoreApplication::applicationDirPath().toStdString() +
                            "/cfg/monitor.cfg");
    nelumo::StartUp(runs);
    if (!startupOnly)
        nelumo::Idle(cfg, idleSeconds);
    return 0;
}
