#include "cli/tool/Watch.h"

#include "cli/tool/CliParts.h"
#include "cli/tool/WatchTraffic.h"
#include "devices/DeviceColumns.h"
#include "exporter/WatchMetrics.h"
#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

namespace nelumo::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The switches' series are brought up to date after each liveness tick (which may declare a
// switch down), and shortly after replies came, once for all the replies of a poll cycle.
// The seconds since a switch's last reply are counted by the scrape itself.
constexpr int kAfterRepliesMs = 200;

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    return folder.string();
}

class Watcher {
public:
    Watcher(const Invocation& invocation, const CommandContext& context,
            const std::string& settingsFolder)
        : invocation_(invocation), context_(context), notices_(loop_, context.err),
          metrics_(NELUMO_VERSION, {kDropMalformed, kDropUnknownSender}),
          traffic_{metrics_, 0, {}, {}, [this] { SampleSoon(); }, Traffic::Clock::now},
          parts_(CliServices{
              loop_, notices_,
              [this] {
                  return std::unique_ptr<DatagramSocket>(
                      std::make_unique<CountingSocket>(UdpSocket::Create(), traffic_));
              },
              ListLocalInterfaces, settingsFolder, FolderOf(invocation.monitorFile),
              [this](const uint8_t* payload, size_t length) { OnTrap(payload, length); }}) {
        notices_.SetKeeping(false);
    }

    ExitCode Run();

private:
    void OnTrap(const uint8_t* payload, size_t length);
    void Reload();
    void Sample();
    void SampleSoon();
    bool WatchSignals();

    const Invocation& invocation_;
    const CommandContext& context_;
    EventLoop loop_;
    CliNotices notices_;
    exporter::WatchMetrics metrics_;
    Traffic traffic_;
    CliParts parts_;
    // The Monitor List's records as last sampled, and their samples.
    std::vector<SwitchRecord> records_;
    std::vector<exporter::SwitchSample> samples_;
    int signalFd_ = -1;
    bool samplePending_ = false;
    bool stopping_ = false;
};

void Watcher::OnTrap(const uint8_t* payload, size_t length) {
    CountTrap(metrics_, payload, length);
}

void Watcher::Reload() {
    // The list becomes the file's, as at start; switches still listed keep their last reply.
    parts_.station().lists().ClearMonitor();
    parts_.station().monitorFile().LoadFrom(invocation_.monitorFile);
    Sample();
}

void Watcher::Sample() {
    // Samples are made again only for the records that changed since the last time, and the
    // metrics are updated only when a sample changed.
    bool changed = false;
    size_t count = 0;
    const std::lock_guard lock(traffic_.lock);
    for (int slot = 0; slot < kMaxDevices; ++slot) {
        const std::optional<SwitchRecord> record = parts_.station().lists().MonitorRecord(slot);
        if (!record || FieldText(record->ipText).empty()) {
            break;
        }
        if (count == records_.size()) {
            records_.push_back(*record);
            samples_.push_back(SampleOf(*record));
            changed = true;
        } else if (std::memcmp(&records_[count], &*record, sizeof(SwitchRecord)) != 0) {
            records_[count] = *record;
            samples_[count] = SampleOf(*record);
            changed = true;
        }
        exporter::SwitchSample& sample = samples_[count];
        const auto reply = traffic_.lastReply.find(record->ipAddress);
        const std::optional<Clock::time_point> lastReply =
            reply == traffic_.lastReply.end() ? std::nullopt : std::make_optional(reply->second);
        const bool up = lastReply.has_value() && record->rowState != kRowStateNotAlive;
        if (sample.lastReply != lastReply || sample.up != up) {
            sample.lastReply = lastReply;
            sample.up = up;
            changed = true;
        }
        ++count;
    }
    if (count != records_.size()) {
        records_.resize(count);
        samples_.resize(count);
        changed = true;
    }
    if (changed) {
        metrics_.UpdateSwitches(samples_);
    }
}

void Watcher::SampleSoon() {
    if (samplePending_) {
        return;
    }
    samplePending_ = true;
    loop_.SingleShot(kAfterRepliesMs, [this] {
        samplePending_ = false;
        Sample();
    });
}

bool Watcher::WatchSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return false;
    }
    signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd_ < 0) {
        return false;
    }
    loop_.WatchReadable(signalFd_, [this] {
        signalfd_siginfo info{};
        while (read(signalFd_, &info, sizeof info) == ssize_t(sizeof info)) {
            if (info.ssi_signo == SIGHUP) {
                Reload();
            } else {
                stopping_ = true;
            }
        }
    });
    return true;
}

ExitCode Watcher::Run() {
    // The signals are blocked before any thread starts, so that every thread leaves them to
    // the loop.
    if (!WatchSignals()) {
        WriteMessage(context_.err, "The signals could not be watched.");
        return ExitCode::LocalError;
    }
    if (!parts_.LoadSettings()) {
        return ExitCode::LocalError;
    }
    traffic_.headerTag = parts_.station().settings().headerTag;
    if (!parts_.CreateSockets()) {
        return ExitCode::LocalError;
    }
    if (!std::filesystem::is_regular_file(invocation_.monitorFile)) {
        WriteMessage(context_.err, invocation_.monitorFile + " is no file.");
        return ExitCode::LocalError;
    }
    parts_.station().lists().ClearDiscoveryList();
    parts_.station().monitorFile().LoadFrom(invocation_.monitorFile);
    Sample();
    const exporter::ServeOutcome served = metrics_.Serve(invocation_.listen);
    if (!served.ok()) {
        WriteMessage(context_.err, served.error);
        return ExitCode::LocalError;
    }
    WriteMessage(context_.err, "Serving /metrics on port " + std::to_string(served.port) + ".");
    parts_.station().BeginSession();
    parts_.station().StartPolling(kDefaultRefreshSeconds);
    parts_.StartLiveness([this] { Sample(); });
    parts_.station().StartMembershipKeeper();
    loop_.RunUntil([this] { return stopping_; });
    parts_.station().Shutdown();
    metrics_.StopServing();
    close(signalFd_);
    return ExitCode::Done;
}

} // namespace

ExitCode RunWatch(const Invocation& invocation, const CommandContext& context) {
    // define.ecf beside the Monitor List file, when there is one there, is the watcher's own.
    const std::string folder = FolderOf(invocation.monitorFile);
    const std::string settingsFolder =
        std::filesystem::exists(folder + "/define.ecf") ? folder : context.cfgFolder;
    Watcher watcher(invocation, context, settingsFolder);
    return watcher.Run();
}

} // namespace nelumo::cli
