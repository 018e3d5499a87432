// Monitoring under load, in the test LAN with 256 simulated switches:
//   - one poll cycle to 256 monitored switches: how long the sends take, and how long until
//     every reply is handled;
//   - a trap storm of 5,000 traps per second for 30 seconds: every trap logged and counted,
//     and the longest gap between two 10 ms timer events of the main window.
//
//   ./scripts/bench          (runs this through scripts/lab --switches 256)
#include "app/PelloraDlg.h"

#include "net/UdpSocket.h"
#include "platform/qt/QtTimers.h"
#include "settings/CfgFolder.h"
#include "support/EventLoopWait.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/sysinfo.h>
#include <thread>
#include <time.h>
#include <utility>
#include <vector>

#include <sys/resource.h>

using namespace nelumo;

namespace {

using test::WaitUntil;

// " <gap>ms@<when>", appended to a list of stalls.
void NoteStall(std::string& stalls, qint64 gapNs, qint64 whenMs) {
    char text[48];
    std::snprintf(text, sizeof text, " %lldms@%lld", static_cast<long long>(gapNs / 1'000'000),
                  static_cast<long long>(whenMs));
    stalls += text;
}

// The calling thread's scheduler figures so far: time on a processor and time spent
// runnable while waiting for one (in ns), and how often it was put on a processor
// (/proc/thread-self/schedstat).
struct SchedTimes {
    qint64 runNs = 0;
    qint64 queuedNs = 0;
    qint64 runs = 0;
};

SchedTimes ThreadSchedTimes() {
    SchedTimes times;
    if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
        long long run = 0, queued = 0, runs = 0;
        if (std::fscanf(file, "%lld %lld %lld", &run, &queued, &runs) == 3)
            times = {run, queued, runs};
        std::fclose(file);
    }
    return times;
}

// A window stall: " <gap>ms@<when>(run <r>, queued <q>, <n> runs)", what the window thread
// did during it: ran its own work (ms), was runnable and waited for a processor (ms), and
// how many times it was put on one. Under a storm it wakes for nearly every trap; a gap
// with hardly any runs, in which it neither ran nor waited, is time the thread lost
// without this machine's scheduler seeing it: taken from the virtual machine by its host.
void NoteWindowStall(std::string& stalls, qint64 gapNs, qint64 whenMs, const SchedTimes& during) {
    NoteStall(stalls, gapNs, whenMs);
    char text[64];
    std::snprintf(text, sizeof text, "(run %.1f, queued %.1f, %lld runs)",
                  double(during.runNs) / 1e6, double(during.queuedNs) / 1e6,
                  static_cast<long long>(during.runs));
    stalls += text;
}

// A stall: when it ended (ms from the storm's start) and how long it was (ns).
struct Stall {
    qint64 endMs = 0;
    qint64 gapNs = 0;
    bool Overlaps(const Stall& other) const {
        const double begin = double(endMs) - double(gapNs) / 1e6;
        const double otherBegin = double(other.endMs) - double(other.gapNs) / 1e6;
        return begin < double(other.endMs) && otherBegin < double(endMs);
    }
};

// A thread of its own, bound to one processor, that sleeps 10 ms at a time and notes how
// late it wakes. It preempts other work on its processor when it wakes, so a stall of its
// own is that processor's: the machine did not run it (on a virtual machine, the host).
// One per processor, started and stopped with each storm.
class ReferenceSleeper {
public:
    ReferenceSleeper(const QElapsedTimer& wall, int cpu) : wall_(wall), cpu_(cpu) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ReferenceSleeper() {
        stop_ = true;
        thread_.join();
    }
    int Cpu() const { return cpu_; }
    // Processor time the sleeper itself has used so far: not the program's.
    double OwnCpuSeconds() {
        clockid_t clock{};
        timespec used{};
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
            ::clock_gettime(clock, &used) != 0)
            return 0;
        return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
    }
    double LongestGapMs() const { return double(longestGapNs_.load()) / 1e6; }
    std::vector<Stall> Stalls() {
        const std::lock_guard lock(lock_);
        return stalls_;
    }

private:
    void Run() {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu_, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        QElapsedTimer since;
        since.start();
        while (!stop_) {
            const timespec tenMs{0, 10'000'000};
            ::clock_nanosleep(CLOCK_MONOTONIC, 0, &tenMs, nullptr);
            const qint64 gapNs = since.nsecsElapsed();
            since.restart();
            longestGapNs_ = std::max(longestGapNs_.load(), gapNs);
            if (gapNs > 20'000'000) {
                const std::lock_guard lock(lock_);
                stalls_.push_back({wall_.elapsed(), gapNs});
            }
        }
    }

    const QElapsedTimer& wall_;
    const int cpu_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> longestGapNs_{0};
    std::mutex lock_;
    std::vector<Stall> stalls_;
    std::thread thread_;
};

// CPU time of this process (the program's threads), in seconds.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
        dialog.station().lists().EditMonitor(i, [](SwitchRecord& held) { held.answered = 0; });
    QElapsedTimer clockCycle;
    clockCycle.start();
    const int sent = dialog.station().PollNow();
    const double sendMs = double(clockCycle.nsecsElapsed()) / 1e6;
    auto allAnswered = [&] {
        for (int i = 0; i < monitored; ++i)
            if (dialog.station().tables().monitorTable[i].answered != 1)
                return false;
        return true;
    };
    const bool answered = WaitUntil(allAnswered, 10000);
    const double repliesMs = double(clockCycle.nsecsElapsed()) / 1e6;
    std::printf("poll cycle: %d polls sent in %.2f ms; every reply handled after %.2f ms (%s)\n",
                sent, sendMs, repliesMs, answered ? "all answered" : "NOT all answered");

    // Trap storms, with the window's event loop watched by a 10 ms timer and the program's
    // CPU time taken over each storm. Each storm is given as RATE:SECONDS on the command line.
    dialog.livenessTimer()->stop(); // silent switches are not the subject here
    std::vector<std::pair<int, int>> storms;
    for (int i = 1; i < argc; ++i) {
        int rate = 0, seconds = 0;
        if (std::sscanf(argv[i], "%d:%d", &rate, &seconds) == 2)
            storms.emplace_back(rate, seconds);
    }
    if (storms.empty())
        storms = {{50, 20}, {500, 20}, {2000, 20}, {5000, 30}, {20000, 30}};
    bool allKept = true;
    for (const auto& [rate, seconds] : storms) {
        dialog.station().trapStore().Clear();
        dialog.station().eventLog().ClearLog();
        QElapsedTimer sinceTick;
        qint64 longestGapNs = 0;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(10);
        // Stalls over 20 ms and the poll cycles, in ms from the storm's start, to tell what
        // a stall coincides with.
        std::string stalls;
        int cyclesSeen = dialog.station().pollThread()->CompletedCycles();
        QElapsedTimer wall;
        SchedTimes atTick = ThreadSchedTimes();
        // Processor time the watch spends reading the figures above: not the program's.
        qint64 instrumentNs = 0;
        // The window's stalls over 20 ms.
        std::vector<Stall> windowStalls;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint64 gapNs = sinceTick.nsecsElapsed();
            longestGapNs = std::max(longestGapNs, gapNs);
            sinceTick.restart();
            timespec before{}, after{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            const SchedTimes now = ThreadSchedTimes();
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            instrumentNs +=
                (after.tv_sec - before.tv_sec) * 1'000'000'000LL + (after.tv_nsec - before.tv_nsec);
            const SchedTimes during{now.runNs - atTick.runNs, now.queuedNs - atTick.queuedNs,
                                    now.runs - atTick.runs};
            atTick = now;
            const int cycles = dialog.station().pollThread()->CompletedCycles();
            if (cycles != cyclesSeen) {
                cyclesSeen = cycles;
                char text[32];
                std::snprintf(text, sizeof text, " poll@%lld",
                              static_cast<long long>(wall.elapsed()));
                stalls += text;
            }
            if (gapNs > 20'000'000) {
                NoteWindowStall(stalls, gapNs, wall.elapsed(), during);
                windowStalls.push_back({wall.elapsed(), gapNs});
            }
        });
        QProcess storm;
        storm.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nelumo-agent"),
                    {QStringLiteral("--send-control"),
                     QString::fromLocal8Bit(std::getenv("NELUMO_AGENT_CONTROL")),
                     QStringLiteral("storm"), QString::number(rate), QString::number(seconds)});
        const double cpuBefore = CpuSeconds();
        wall.start();
        sinceTick.start();
        atTick = ThreadSchedTimes();
        watch.start();
        std::vector<std::unique_ptr<ReferenceSleeper>> sleepers;
        for (int cpu = 0; cpu < CPU_SETSIZE && cpu < get_nprocs(); ++cpu)
            sleepers.push_back(std::make_unique<ReferenceSleeper>(wall, cpu));
        WaitUntil([&] { return storm.state() == QProcess::NotRunning; }, (seconds + 30) * 1000);
        double instrumentSeconds = double(instrumentNs) / 1e9;
        for (const auto& sleeper : sleepers)
            instrumentSeconds += sleeper->OwnCpuSeconds();
        // The program's threads alone: the sleepers and the watch's readings taken out.
        const double cpu = CpuSeconds() - cpuBefore - instrumentSeconds;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const std::string reply = storm.readAllStandardOutput().trimmed().toStdString();
        const int stormSent = reply.rfind("ok ", 0) == 0 ? std::atoi(reply.c_str() + 3) : -1;
        WaitUntil([&] { return dialog.station().trapStore().trapCount >= stormSent; }, 30000);
        WaitUntil([] { return false; }, 500);
        watch.stop();
        std::string sleeperReport;
        std::vector<std::vector<Stall>> sleeperStalls;
        for (const auto& sleeper : sleepers) {
            sleeperStalls.push_back(sleeper->Stalls());
            char text[64];
            std::snprintf(text, sizeof text,
                          "; processor %d: longest %.1f ms, over 20 ms:", sleeper->Cpu(),
                          sleeper->LongestGapMs());
            sleeperReport += text;
            for (const Stall& stall : sleeperStalls.back())
                NoteStall(sleeperReport, stall.gapNs, stall.endMs);
        }
        sleepers.clear();
        // The window's own: stalls that no sleeper shared. A sleeper wakes ahead of the
        // window's own work on its processor, so a stall of one of them at the same time is a
        // stall of the machine (with two processors, the window's is one of the two).
        qint64 longestOwnNs = 0;
        for (const Stall& stall : windowStalls) {
            bool shared = false;
            for (const auto& ofSleeper : sleeperStalls)
                for (const Stall& other : ofSleeper)
                    shared = shared || stall.Overlaps(other);
            if (!shared)
                longestOwnNs = std::max(longestOwnNs, stall.gapNs);
        }
        dialog.station().eventLog().Flush();
        const int logged = CountTrapLines(cfg + "/syslog.log");
        const bool kept = stormSent > 0 && dialog.station().trapStore().trapCount == stormSent &&
                          logged == stormSent;
        allKept = allKept && kept;
        std::printf("trap storm %d/s for %d s: sent %d, trapCount %d, logged %d (%s); CPU %.1f %% "
                    "of one core; longest gap between 10 ms timer events %.1f ms; boxes %zu\n",
                    rate, seconds, stormSent, dialog.station().trapStore().trapCount, logged,
                    kept ? "none lost" : "LOST SOME", 100.0 * cpu / elapsed,
                    double(longestGapNs) / 1e6, boxes.shown.size());
        std::printf("  stalls over 20 ms and poll cycles (ms from the start):%s\n", stalls.c_str());
        std::printf("  sleeping threads bound to each processor meanwhile%s\n",
                    sleeperReport.c_str());
        std::printf("  the window's own stalls over 20 ms (no sleeper stalled meanwhile): "
                    "longest %.1f ms%s\n",
                    double(longestOwnNs) / 1e6, longestOwnNs == 0 ? " (none)" : "");
        std::fflush(stdout);
    }
    dialog.Shutdown();
    return answered && allKept ? 0 : 1;
}
