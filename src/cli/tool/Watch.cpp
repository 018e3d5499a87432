#include "cli/tool/Watch.h"

#include "cli/tool/CliParts.h"
#include "cli/tool/SwitchSampler.h"
#include "cli/tool/WatchTraffic.h"
#include "cli/tool/WebConfigLoad.h"
#include "devices/DeviceColumns.h"
#include "devices/DeviceTable.h"
#include "exporter/BasicAuth.h"
#include "exporter/MetricsServer.h"
#include "exporter/WatchMetrics.h"
#include "monitoring/MonitorListFile.h"
#include "monitoring/TargetList.h"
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
#include <future>
#include <map>
#include <mutex>

namespace nelumo::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The switches' series are brought up to date after each liveness tick (which may declare a
// switch down), and shortly after replies came, once for all the replies of a poll cycle.
// The seconds since a switch's last reply are counted by the scrape itself.
constexpr int kAfterRepliesMs = 200;

std::string SwitchesText(size_t count) {
    return std::to_string(count) + (count == 1 ? " switch" : " switches");
}

// Why a Monitor List file was not taken, in a few words.
std::string MonitorFileProblemText(const std::string& path, const MonitorFileRead& read) {
    switch (read.problem) {
    case MonitorFileProblem::None:
        break;
    case MonitorFileProblem::NotOpened:
        return "cannot open " + path + ": " + std::strerror(read.error);
    case MonitorFileProblem::NotAFile:
        return path + " is not a file";
    case MonitorFileProblem::NotWholeRecords:
        return path + " is not a Monitor List: its " + std::to_string(read.size) +
               " bytes are not whole records of " + std::to_string(kDeviceEntrySize) + " bytes";
    case MonitorFileProblem::TooManyRecords:
        return path + " holds " + std::to_string(read.size / kDeviceEntrySize) +
               " records; a Monitor List holds at most " + std::to_string(kMaxDevices);
    case MonitorFileProblem::ReadFailed:
        return path + " could not be read whole" +
               (read.error != 0 ? ": " + std::string(std::strerror(read.error))
                                : std::string(": it changed while it was read"));
    case MonitorFileProblem::BadRecord:
        return "record " + std::to_string(read.record) + " of " + path +
               " is not a switch of a Monitor List (its address texts disagree)";
    }
    return path + " could not be read";
}

// The file the watcher's switches come from: the window's monitor.cfg or a list written by hand.
const std::string& ListPath(const Invocation& invocation) {
    return invocation.targetList.empty() ? invocation.monitorFile : invocation.targetList;
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    return folder.string();
}

class Watcher {
public:
    Watcher(const Invocation& invocation, const CommandContext& context,
            const std::string& settingsFolder)
        : invocation_(invocation), context_(context), loop_(*context.clock),
          log_(context.err, invocation.logLevel, invocation.logFormat),
          notices_(loop_, context.err),
          metrics_(NELUMO_VERSION,
                   {kDropMalformed, kDropUnknownSender, kDropForgedTrap, kDropReceiveBuffer}),
          traffic_{metrics_, 0, {}, {}, [this] { SampleSoon(); }, Traffic::Clock::now},
          parts_(CliServices{
              loop_, notices_,
              [this] {
                  return std::unique_ptr<DatagramSocket>(
                      std::make_unique<CountingSocket>(context_.socketFactory(), traffic_));
              },
              context.interfaces, settingsFolder, FolderOf(ListPath(invocation)),
              [this](const TrapReceipt& receipt) { OnTrap(receipt); }, EventLogVolume::Bounded}) {
        notices_.SetKeeping(false);
        notices_.SetWriter([this](const Notice& notice) {
            log_.Write(notice.icon == MessageIcon::Error ? LogLevel::Error : LogLevel::Warn,
                       notice.text);
        });
        parts_.station().eventLog().SetEcho([this](const EventLine& line) { TellEvent(line); });
    }

    ExitCode Run();

private:
    void OnTrap(const TrapReceipt& receipt);
    // An event line of syslog.log, told on standard error too.
    void TellEvent(const EventLine& line);
    enum class Loading { AtStart, Reload };
    // Reads the Monitor List file whole into the list and says so in one line; why it was not
    // taken (told, and the list stays as it was), empty when it was.
    std::string LoadList(Loading loading);
    // The list file read whole, in either form, or why it was not.
    struct ListRead {
        bool ok = false;
        std::vector<SwitchRecord> records;
        size_t duplicates = 0;
        std::string problem;
    };
    ListRead ReadList() const;
    // The web configuration read again: its users are swapped in, its TLS settings wait for
    // the next start (the server keeps its port and its connections); why it was not taken
    // (told, and the one in force stays), empty when it was.
    std::string ReloadWebConfig();
    // The list and the web configuration read again: why either was not taken, empty when
    // both were.
    std::string Reload();
    // A reload asked for over HTTP, on a server thread: why it failed, empty when it did not.
    std::string ReloadFromServer();
    void AfterLivenessTick();
    void Sample();
    void SampleSoon();
    bool WatchSignals();

    const Invocation& invocation_;
    const CommandContext& context_;
    EventLoop loop_;
    LogWriter log_;
    CliNotices notices_;
    exporter::WatchMetrics metrics_;
    Traffic traffic_;
    CliParts parts_;
    SwitchSampler sampler_;
    int signalFd_ = -1;
    bool samplePending_ = false;
    bool stopping_ = false;
    uint32_t stoppedBy_ = 0;        // the signal that ended the watcher
    exporter::WebConfig webConfig_; // in force
};

// The page at "/": what is served here, and where.
std::string LandingPage() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>nelumo-cli watch"
           "</title></head>\n<body><h1>nelumo-cli watch</h1>\n<p>Version " NELUMO_VERSION
           " (" NELUMO_REVISION ")</p>\n<p><a href=\"/metrics\">Metrics</a></p>\n</body></html>\n";
}

// How long a reload asked for over HTTP waits for the loop to run it.
constexpr auto kHttpReloadWait = std::chrono::seconds(5);

void Watcher::OnTrap(const TrapReceipt& receipt) {
    if (CountTrap(metrics_, receipt)) {
        return;
    }
    // Stored for a switch whose series are not there yet: they are made now.
    Sample();
    if (!CountTrap(metrics_, receipt)) {
        metrics_.CountDatagramDropped(kDropUnknownSender);
    }
}

void Watcher::TellEvent(const EventLine& line) {
    const LogField ip{"ip", std::string(line.ip)};
    switch (line.kind) {
    case EventLine::Kind::NotAlive:
        log_.Write(LogLevel::Warn, "Not alive", {ip});
        break;
    case EventLine::Kind::AliveAgain:
        log_.Write(LogLevel::Info, "Alive again", {ip});
        break;
    case EventLine::Kind::TrapsLeftOut:
        log_.Write(LogLevel::Warn, "Traps not logged",
                   {ip, {"count", std::to_string(line.count), true}});
        break;
    case EventLine::Kind::Trap:
        log_.Write(LogLevel::Info, "Trap", {ip, {"text", std::string(line.text)}});
        break;
    case EventLine::Kind::Firmware:
        log_.Write(LogLevel::Info, std::string(line.text), {ip});
        break;
    }
}

Watcher::ListRead Watcher::ReadList() const {
    const std::string& path = ListPath(invocation_);
    if (!invocation_.targetList.empty()) {
        TargetListRead read = ReadTargetList(path);
        return {read.ok(), std::move(read.records), 0, read.error};
    }
    MonitorFileRead read = ReadWholeMonitorFile(path);
    const bool ok = read.ok();
    return {ok, std::move(read.records), read.duplicates,
            ok ? std::string() : MonitorFileProblemText(path, read)};
}

std::string Watcher::LoadList(Loading loading) {
    const std::string& path = ListPath(invocation_);
    const ListRead read = ReadList();
    const std::string leftOut =
        read.duplicates > 0 ? ", " + std::to_string(read.duplicates) + " duplicate records left out"
                            : "";
    if (loading == Loading::AtStart) {
        if (!read.ok) {
            log_.Write(LogLevel::Error, read.problem + ".");
            return read.problem;
        }
        parts_.station().monitorFile().Replace(read.records);
        Sample();
        log_.Write(LogLevel::Info, "Watching the " + SwitchesText(read.records.size()) + " of " +
                                       path + leftOut + ".");
        return "";
    }
    // The list is replaced only by a file that was read whole; switches that stay keep their
    // state and counters, so that a reload never makes a silent switch look alive.
    if (!read.ok) {
        log_.Write(LogLevel::Error, "Reload failed, still watching the " +
                                        SwitchesText(sampler_.Count()) +
                                        " listed before: " + read.problem + ".");
        return read.problem;
    }
    const MonitorListChange change = parts_.station().monitorFile().Replace(read.records);
    Sample();
    log_.Write(LogLevel::Info, "Reloaded " + path + ": " + SwitchesText(read.records.size()) +
                                   " (" + std::to_string(change.kept) + " kept, " +
                                   std::to_string(change.added) + " added, " +
                                   std::to_string(change.removed) + " removed" + leftOut + ").");
    return "";
}

std::string Watcher::ReloadWebConfig() {
    const std::string& path = invocation_.webConfigFile;
    if (path.empty()) {
        return "";
    }
    const WebConfigLoad load = LoadWebConfig(path, std::chrono::system_clock::now());
    if (!load.ok) {
        log_.Write(LogLevel::Error,
                   "Reload failed, the web configuration in force stays: " + load.problem + ".");
        return load.problem;
    }
    if (!load.warning.empty()) {
        log_.Write(LogLevel::Warn, load.warning + ".");
    }
    exporter::SetServerAuth(std::make_shared<exporter::BasicAuth>(load.config.users));
    webConfig_.users = load.config.users;
    if (load.config.tls != webConfig_.tls) {
        log_.Write(LogLevel::Warn, "The TLS settings of " + path +
                                       " changed: they take effect when the watcher restarts.");
    }
    return "";
}

std::string Watcher::Reload() {
    const std::string webConfigProblem = ReloadWebConfig();
    const std::string listProblem = LoadList(Loading::Reload);
    metrics_.NoteListLoad(webConfigProblem.empty() && listProblem.empty());
    if (webConfigProblem.empty() || listProblem.empty()) {
        return webConfigProblem + listProblem;
    }
    return webConfigProblem + "; " + listProblem;
}

std::string Watcher::ReloadFromServer() {
    auto done = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = done->get_future();
    loop_.Post([this, done] { done->set_value(Reload()); });
    if (result.wait_for(kHttpReloadWait) != std::future_status::ready) {
        return "the watcher did not get to it in time";
    }
    return result.get();
}

void Watcher::AfterLivenessTick() {
    Sample();
    parts_.station().trapStore().LogLeftOutTraps();
}

void Watcher::Sample() {
    sampler_.Sample(parts_.station().lists(), traffic_, metrics_);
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
                stoppedBy_ = info.ssi_signo;
            }
        }
    });
    return true;
}

ExitCode Watcher::Run() {
    // The signals are blocked before any thread starts, so that every thread leaves them to
    // the loop.
    if (!WatchSignals()) {
        log_.Write(LogLevel::Error, "The signals could not be watched.");
        return ExitCode::LocalError;
    }
    if (!parts_.LoadSettings()) {
        return ExitCode::LocalError;
    }
    traffic_.headerTag = parts_.station().settings().headerTag;
    if (!parts_.CreateSockets()) {
        return ExitCode::LocalError;
    }
    parts_.station().lists().ClearDiscoveryList();
    // A web configuration that cannot be taken at start is a local error, as a bad list is:
    // serving without the TLS or the users it names would be open where it was meant closed.
    const WebConfigLoad webConfig =
        LoadWebConfig(invocation_.webConfigFile, std::chrono::system_clock::now());
    if (!webConfig.ok) {
        log_.Write(LogLevel::Error, webConfig.problem + ".");
        return ExitCode::LocalError;
    }
    if (!webConfig.warning.empty()) {
        log_.Write(LogLevel::Warn, webConfig.warning + ".");
    }
    webConfig_ = webConfig.config;
    // A list that cannot be read at start is an error: a watcher of no switches would look
    // healthy to whoever scrapes it.
    const bool listTaken = LoadList(Loading::AtStart).empty();
    metrics_.NoteListLoad(listTaken);
    if (!listTaken) {
        return ExitCode::LocalError;
    }
    metrics_.SetRevision(NELUMO_REVISION);
    // POST /-/reload reloads on the loop, as SIGHUP does; the server's thread waits for it.
    exporter::SetServerPages({LandingPage(), [this] { return ReloadFromServer(); }});
    exporter::SetServerAuth(std::make_shared<exporter::BasicAuth>(webConfig_.users));
    const exporter::ServeOutcome served = metrics_.Serve(invocation_.listen, webConfig_.tls);
    if (!served.ok()) {
        log_.Write(LogLevel::Error, served.error);
        return ExitCode::LocalError;
    }
    const size_t users = webConfig_.users.size();
    log_.Write(LogLevel::Info, "Serving /metrics on port " + std::to_string(served.port) +
                                   (webConfig_.tls ? " over TLS" : "") +
                                   (users == 0 ? std::string()
                                               : ", to " + std::to_string(users) +
                                                     (users == 1 ? " user" : " users") +
                                                     " by basic authentication") +
                                   ".");
    parts_.station().BeginSession();
    parts_.station().StartPolling();
    parts_.StartLiveness([this] { AfterLivenessTick(); });
    parts_.station().StartMembershipKeeper();
    loop_.RunUntil([this] { return stopping_; });
    log_.Write(LogLevel::Info,
               std::string("Stopped by ") + (stoppedBy_ == SIGINT ? "SIGINT" : "SIGTERM") + ".");
    parts_.station().Shutdown();
    metrics_.StopServing();
    exporter::SetServerPages({});
    exporter::SetServerAuth(nullptr);
    close(signalFd_);
    return ExitCode::Done;
}

} // namespace

ExitCode RunWatch(const Invocation& invocation, const CommandContext& context) {
    // define.ecf beside the Monitor List file, when there is one there, is the watcher's own.
    const std::string folder = FolderOf(ListPath(invocation));
    const std::string settingsFolder =
        std::filesystem::exists(folder + "/define.ecf") ? folder : context.cfgFolder;
    Watcher watcher(invocation, context, settingsFolder);
    return watcher.Run();
}

} // namespace nelumo::cli
