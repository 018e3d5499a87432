// Firmware upload in the test LAN, with one simulated switch (198.51.100.11):
//   - a 4 MiB image through the program's own transfer (the main window and its Firmware
//     Upgrade window) and, in turns, through Debian's standard client (tftp-hpa's `tftp`,
//     `put` in octet mode), to the same switch; throughput of each;
//   - a bare lock-step client in this process, the least any client can do, with the file
//     reopened for every block as ours must and kept open as Debian's client does;
//   - the longest gap between two 10 ms timer events of the main window while its upgrade
//     window is open.
//
//   ./scripts/bench          (runs this through scripts/lab --switches 1)
//   scripts/lab --switches 1 -- build-bench/bin/bench_lab_firmware [ROUNDS]
#include "app/PelloraDlg.h"

#include "files/BlockReader.h"
#include "firmware/qt/Firmware_Upgrade.h"
#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "platform/qt/QtTimers.h"
#include "settings/CfgFolder.h"
#include "support/EventLoopWait.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace nelumo;

namespace {

constexpr const char* kSwitch = "198.51.100.11";
constexpr size_t kImageSize = 4 * 1024 * 1024;

using test::WaitUntil;

std::string Control(const QStringList& command) {
    QProcess agent;
    agent.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nelumo-agent"),
                QStringList{QStringLiteral("--send-control"),
                            QString::fromLocal8Bit(std::getenv("NELUMO_AGENT_CONTROL"))} +
                    command);
    agent.waitForFinished(60000);
    return agent.readAllStandardOutput().trimmed().toStdString();
}

// The switch's last image is this file: "ok SIZE SHA256 NAME".
bool SwitchHolds(const std::string& sha) {
    const std::string answer = Control({QStringLiteral("image"), QString::fromLatin1(kSwitch)});
    const std::string expected = "ok " + std::to_string(kImageSize) + " " + sha + " ";
    return answer.rfind(expected, 0) == 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Best(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Processor time (user and system) this process has used so far.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// One run of Debian's client: `tftp -m octet SWITCH -c put FILE NAME`.
struct ClientRun {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
};

ClientRun PutWithTftp(const std::string& file, const char* name) {
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        execlp("tftp", "tftp", "-m", "octet", kSwitch, "-c", "put", file.c_str(), name,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ClientRun run;
    run.ok = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return run;
}

// A bare lock-step client, the least any client can do, for comparison: a blocking loop on one
// socket that sends each block as soon as the previous one is acknowledged, from local port 64517
// to port 69 as ours does. With readAsOurs, it reads each block as ours does (the upload's own
// files::BlockReader: the path looked up and the file's status checked for every block); otherwise
// from a file kept open, as Debian's client does. Timed from the write request to the final
// acknowledgement.
ClientRun PutWithBareClient(const std::string& file, const char* name, bool readAsOurs) {
    ClientRun run;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(64517);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(69);
    ::inet_pton(AF_INET, kSwitch, &target.sin_addr);
    const timeval patience{2, 0};
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0) {
        if (fd >= 0)
            ::close(fd);
        return run;
    }
    const auto send = [&](const uint8_t* bytes, size_t n) {
        return ::sendto(fd, bytes, n, 0, reinterpret_cast<const sockaddr*>(&target),
                        sizeof target) == ssize_t(n);
    };
    const auto awaitAck = [&](uint16_t block) {
        uint8_t reply[516];
        for (;;) {
            const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
            if (n < 0)
                return false;
            if (n >= 4 && reply[1] == 4 && (reply[2] << 8 | reply[3]) == block)
                return true;
        }
    };
    const int kept = readAsOurs ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    files::BlockReader blocks;
    files::FileIdentity identity;
    if (readAsOurs && !files::IdentifyRegularFile(file, identity)) {
        ::close(fd);
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    uint8_t packet[516] = {0, 2};
    const size_t nameLength = std::strlen(name);
    std::memcpy(packet + 2, name, nameLength + 1);
    std::memcpy(packet + 3 + nameLength, "octet", 6);
    bool ok = send(packet, 9 + nameLength) && awaitAck(0);
    for (uint16_t block = 1; ok; ++block) {
        ssize_t count = -1;
        const off_t offset = off_t(block - 1) * 512;
        if (readAsOurs) {
            const files::BlockRead read =
                blocks.Read(file, identity, uint64_t(offset), packet + 4, 512);
            count = read.status == files::BlockStatus::Read ? ssize_t(read.count) : -1;
        } else {
            count = ::pread(kept, packet + 4, 512, offset);
        }
        packet[1] = 3;
        packet[2] = uint8_t(block >> 8);
        packet[3] = uint8_t(block);
        ok = count >= 0 && send(packet, 4 + size_t(count)) && awaitAck(block);
        if (count < 512) {
            run.ok = ok;
            break;
        }
    }
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    if (kept >= 0)
        ::close(kept);
    ::close(fd);
    return run;
}

double MegabytesPerSecond(double seconds) {
    return double(kImageSize) / 1e6 / seconds;
}

// The Firmware Upgrade window, noting when the transfer began (its thread started, the write
// request out) and when the final block went out (on the transfer's thread).
class TimedUpgradeWindow final : public CFirmware_Upgrade {
public:
    TimedUpgradeWindow(QWidget* parent, UpgradeRun& run, Notices& notices, FileDialogs& fileDialogs,
                       const QElapsedTimer& clock)
        : CFirmware_Upgrade(parent, run, notices, fileDialogs), clock_(clock) {}

    void TransferStarted() override {
        startNs = clock_.nsecsElapsed();
        startCpu = OwnCpuSeconds();
    }
    void ShowProgress(const TransferProgress& progress) override {
        CFirmware_Upgrade::ShowProgress(progress);
        if (progress.complete) {
            endNs = clock_.nsecsElapsed();
            endCpu = OwnCpuSeconds();
        }
    }

    std::atomic<qint64> startNs{-1};
    std::atomic<qint64> endNs{-1};
    std::atomic<double> startCpu{0};
    std::atomic<double> endCpu{0};

private:
    const QElapsedTimer& clock_;
};

// The main window's event loop watched by a 10 ms timer.
struct StallWatch {
    QTimer ticks;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 longestNs = 0;
    // Each gap since Start: when it ended on the run's clock, and its length.
    std::vector<std::pair<qint64, qint64>> gaps;

    explicit StallWatch(const QElapsedTimer& runClock) {
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [this, &runClock] {
            const qint64 now = clock.nsecsElapsed();
            gaps.emplace_back(runClock.nsecsElapsed(), now - lastNs);
            longestNs = std::max(longestNs, now - lastNs);
            lastNs = now;
        });
    }
    void Start() {
        clock.start();
        lastNs = 0;
        ticks.start();
    }
    void Stop() { ticks.stop(); }
    // The longest gap that overlaps [fromNs, toNs] of the run's clock.
    qint64 LongestWithin(qint64 fromNs, qint64 toNs) const {
        qint64 longest = 0;
        for (const auto& [end, length] : gaps)
            if (end >= fromNs && end - length <= toNs)
                longest = std::max(longest, length);
        return longest;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!std::getenv("NELUMO_LAB") || !std::getenv("NELUMO_LAB_DIR")) {
        std::fprintf(stderr, "bench_lab_firmware runs only inside scripts/lab\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // The image, in the lab's folder.
    const std::string image = std::string(std::getenv("NELUMO_LAB_DIR")) + "/image-4m.hex";
    std::vector<uint8_t> bytes(kImageSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 7 + i / 512 * 13 + 3) & 0xFF);
    test::WriteBytes(image, bytes);
    const std::string sha =
        QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
            QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    const std::string emptyImage = std::string(std::getenv("NELUMO_LAB_DIR")) + "/empty.hex";
    test::WriteBytes(emptyImage, {});
    // Back at once after each image, so that the rounds follow each other closely.
    Control({QStringLiteral("set"), QString::fromLatin1(kSwitch), QStringLiteral("restart-time"),
             QStringLiteral("0")});

    // The main window, on a cfg folder of its own, with the switch in its Monitor List.
    test::TempFolder cfg;
    test::WriteBytes(cfg.file("define.ecf"), test::ReadBytes(GetCfgFolder() + "/define.ecf"));
    test::FakeMessageBoxes boxes;
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    CPelloraDlg dialog(MainWindowServices{boxes, timers, &UdpSocket::Create, cfg.path(),
                                          fileDialogs, desktop, clock, nullptr,
                                          ListLocalInterfaces});
    timers.SetContext(&dialog);
    if (!dialog.OnInitDialog())
        return 1;
    dialog.show();
    static_cast<QPushButton*>(dialog.Control(ui::IDC_DISCOVER))->click();
    WaitUntil([&] { return dialog.discoveryList().RowCount() >= 1; }, 10000);
    WaitUntil([] { return false; }, 700);
    if (dialog.discoveryList().RowCount() != 1)
        return 1;
    dialog.discoveryList().SetSelected(0, true);
    static_cast<QPushButton*>(dialog.Control(ui::IDC_ADD_TO_MONITOR))->click();
    FirmwareUpgrade& firmware = dialog.station().firmware();

    QElapsedTimer runClock;
    runClock.start();
    StallWatch watch(runClock);
    // For comparison: the main window alone, with nothing to do for 20 seconds, about half
    // the time the upgrade windows will be open.
    watch.Start();
    WaitUntil([] { return false; }, 20000);
    watch.Stop();
    const qint64 longestIdleNs = watch.longestNs;
    watch.longestNs = 0;
    std::vector<double> ours, theirs, oursCpus, theirsCpus, leastAsOursRuns, leastKeepings;
    qint64 longestOpenNs = 0, longestTransferNs = 0;
    bool allWhole = true;
    for (int round = 1; round <= rounds; ++round) {
        // Ours: what OnDeviceCommand does after the launcher's checks, with the window
        // timed.
        boxes.shown.clear();
        const TargetRef target{ListOrigin::Monitor, 0, {}};
        const Expected<UpgradeCheck, Outcome> checked = firmware.CheckUpgrade(target);
        if (!checked || *checked != UpgradeCheck::Ready)
            return 1;
        TimedUpgradeWindow window(&dialog, firmware.BeginUpgrade(target),
                                  dialog.station().notices(), fileDialogs, runClock);
        QTimer::singleShot(0, &window, [&] {
            window.Get<QLineEdit>(ui::IDC_FIRMWARE_PASSWORD)->setText(QStringLiteral("admin"));
            window.Get<QLineEdit>(ui::IDC_FIRMWARE_PATH)->setText(QString::fromStdString(image));
            window.Get<QPushButton>(ui::IDC_FIRMWARE_START)->click();
        });
        QTimer::singleShot(120000, &window, [&] { window.reject(); });
        watch.gaps.clear();
        const qint64 openedNs = runClock.nsecsElapsed();
        watch.Start();
        window.exec();
        watch.Stop();
        const qint64 closedNs = runClock.nsecsElapsed();
        const bool complete = window.startNs >= 0 && window.endNs > window.startNs;
        const double oursSeconds = double(window.endNs - window.startNs) / 1e9;
        longestOpenNs = std::max(longestOpenNs, watch.longestNs);
        if (complete)
            longestTransferNs =
                std::max(longestTransferNs, watch.LongestWithin(window.startNs, window.endNs));
        const bool oursWhole = complete && SwitchHolds(sha);
        // The result check finds the switch again before the next upload.
        WaitUntil([&] { return !boxes.shown.empty(); }, 30000);

        // Debian's client, to the same switch.
        const ClientRun tftp = PutWithTftp(image, "image-4m.hex");
        const bool theirsWhole = tftp.ok && SwitchHolds(sha);
        // A bare client, reading the blocks as ours does and from a file kept open.
        const ClientRun leastAsOurs = PutWithBareClient(image, "image-4m.hex", true);
        const bool leastAsOursWhole = leastAsOurs.ok && SwitchHolds(sha);
        const ClientRun leastKeeping = PutWithBareClient(image, "image-4m.hex", false);
        const bool leastKeepingWhole = leastKeeping.ok && SwitchHolds(sha);

        const double oursCpu = window.endCpu - window.startCpu;
        // Where the window's longest gap fell, from the moment the window opened.
        std::pair<qint64, qint64> longestGap{0, 0};
        for (const auto& gap : watch.gaps)
            if (gap.second > longestGap.second)
                longestGap = gap;
        std::printf("round %d: upgrade window open %.2f s, transfer from %.3f to %.3f s, longest "
                    "gap %.1f ms ending at %.3f s\n",
                    round, double(closedNs - openedNs) / 1e9,
                    double(window.startNs - openedNs) / 1e9, double(window.endNs - openedNs) / 1e9,
                    double(longestGap.second) / 1e6, double(longestGap.first - openedNs) / 1e9);
        std::printf("round %d: ours %.3f s (%.2f MB/s, processor %.3f s)%s; tftp %.3f s "
                    "(%.2f MB/s, processor %.3f s)%s; result box \"%s\"\n",
                    round, oursSeconds, MegabytesPerSecond(oursSeconds), oursCpu,
                    oursWhole ? "" : " IMAGE NOT WHOLE", tftp.seconds,
                    MegabytesPerSecond(tftp.seconds), tftp.cpuSeconds,
                    theirsWhole ? "" : " IMAGE NOT WHOLE",
                    boxes.shown.empty() ? "none" : boxes.shown.back().text.c_str());
        std::printf("round %d: a bare client %.3f s reading the blocks as ours does%s, "
                    "%.3f s keeping it open%s\n",
                    round, leastAsOurs.seconds, leastAsOursWhole ? "" : " IMAGE NOT WHOLE",
                    leastKeeping.seconds, leastKeepingWhole ? "" : " IMAGE NOT WHOLE");
        std::fflush(stdout);
        allWhole = allWhole && oursWhole && theirsWhole && leastAsOursWhole && leastKeepingWhole;
        if (leastAsOursWhole)
            leastAsOursRuns.push_back(leastAsOurs.seconds);
        if (leastKeepingWhole)
            leastKeepings.push_back(leastKeeping.seconds);
        if (complete) {
            ours.push_back(oursSeconds);
            oursCpus.push_back(oursCpu);
        }
        if (tftp.ok) {
            theirs.push_back(tftp.seconds);
            theirsCpus.push_back(tftp.cpuSeconds);
        }
    }

    // What Debian's figure holds besides the transfer: starting the client, one round trip.
    const ClientRun empty = PutWithTftp(emptyImage, "empty.hex");

    // A block is 512 bytes; the transfer is the write request and 8193 blocks, the last
    // one empty.
    constexpr double kExchanges = kImageSize / 512 + 2;
    std::printf("4 MiB upload, %d rounds: ours best %.3f s (%.2f MB/s), median %.3f s; Debian "
                "tftp best %.3f s (%.2f MB/s), median %.3f s\n",
                rounds, Best(ours), MegabytesPerSecond(Best(ours)), Median(ours), Best(theirs),
                MegabytesPerSecond(Best(theirs)), Median(theirs));
    std::printf("ours / tftp throughput: best %.3f, median %.3f (target >= 0.95)\n",
                Best(theirs) / Best(ours), Median(theirs) / Median(ours));
    std::printf("per exchange: ours %.1f us (processor %.1f us), tftp %.1f us (processor %.1f "
                "us)\n",
                Best(ours) / kExchanges * 1e6, Median(oursCpus) / kExchanges * 1e6,
                Best(theirs) / kExchanges * 1e6, Median(theirsCpus) / kExchanges * 1e6);
    std::printf("a bare client: reading the blocks as ours does best %.3f s, median %.3f s "
                "(tftp / it: best %.3f, median %.3f); keeping the file open best %.3f s, median "
                "%.3f s (tftp / it: best %.3f, median %.3f)\n",
                Best(leastAsOursRuns), Median(leastAsOursRuns),
                Best(theirs) / Best(leastAsOursRuns), Median(theirs) / Median(leastAsOursRuns),
                Best(leastKeepings), Median(leastKeepings), Best(theirs) / Best(leastKeepings),
                Median(theirs) / Median(leastKeepings));
    std::printf("tftp of an empty file (client start-up and one round trip): %.1f ms\n",
                empty.seconds * 1e3);
    std::printf("main window: longest gap between 10 ms timer events while the upgrade window "
                "was open %.1f ms, during the transfers %.1f ms (target < 20 ms); idle, before "
                "the rounds, %.1f ms\n",
                double(longestOpenNs) / 1e6, double(longestTransferNs) / 1e6,
                double(longestIdleNs) / 1e6);
    dialog.Shutdown();
    return allWhole && int(ours.size()) == rounds && int(theirs.size()) == rounds ? 0 : 1;
}
