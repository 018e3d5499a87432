#include "Soak.h"

#include "firmware/UpgradeResultCheck.h"
#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "protocol/FieldText.h"
#include "settings/AddressChecks.h"
#include "settings/CfgFolder.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>

namespace nelumo::soak {

namespace {

constexpr const char* kPassword = "admin"; // every generated switch's
constexpr int kLastColumnIndex = 11;       // the Monitor List's Group Interval column
constexpr double kSilenceSeconds = 60;
constexpr double kFirstRoundSeconds = 2; // between the actions of the rotation's first round

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A firmware image of n bytes that differ from block to block; returns its SHA-256.
std::string WriteFirmware(const std::string& path, size_t n) {
    QByteArray bytes(qsizetype(n), '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[qsizetype(i)] = char((i * 7 + i / 512 * 13 + 3) & 0xFF);
    std::ofstream(path, std::ios::binary).write(bytes.constData(), std::streamsize(n));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

Soak::Soak(SoakOptions options)
    : options_(std::move(options)), roles_(SwitchRoles::For(options_.switches)),
      agent_(options_.agentControl), boxes_(options_.boxHoldMs) {}

Soak::~Soak() {
    if (flooder_)
        flooder_->Stop();
    if (storms_)
        storms_->Stop();
    sampler_.Stop();
    if (window_)
        window_->Shutdown();
}

double Soak::Elapsed() const {
    if (loadStart_ == std::chrono::steady_clock::time_point{})
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart_).count();
}

long Soak::AgentStat(const std::string& key) const {
    return AgentControl::StatOf(agent_.Send("stats"), key);
}

bool Soak::IsAgentSwitch(const std::string& ipText) const {
    const uint32_t address = ParseDotted(ipText);
    return address != 0 && std::find(options_.switches.begin(), options_.switches.end(), address) !=
                               options_.switches.end();
}

bool Soak::Run() {
    sampler_.Start();
    if (!SetUp() || !StartLoad()) {
        facts_.Add("driver_ok", 0L);
        facts_.Write(options_.resultsDir + "/soak-facts.txt");
        return false;
    }
    RunLoad();
    const bool wound = WindDown();
    // Memory is watched over the run itself, not over the reading of its results.
    sampler_.Stop();
    NoteFacts();
    const bool reloaded = NoteReloadFacts();
    facts_.Add("driver_ok", long(wound && reloaded));
    if (!facts_.Write(options_.resultsDir + "/soak-facts.txt")) {
        Say("cannot write " + options_.resultsDir + "/soak-facts.txt");
        return false;
    }
    return wound && reloaded;
}

// ---------------------------------------------------------------------------------------
// Before the load: the window, every switch in the Monitor List, what each row should show.

bool Soak::SetUp() {
    if (roles_.noisy.empty()) {
        Say("the soak needs at least " + std::to_string(SwitchRoles::kMinSwitches) + " switches");
        return false;
    }
    cfg_ = options_.resultsDir + "/cfg";
    std::filesystem::create_directories(cfg_);
    std::filesystem::copy_file(GetCfgFolder() + "/define.ecf", cfg_ + "/define.ecf",
                               std::filesystem::copy_options::overwrite_existing);
    fullListFile_ = cfg_ + "/every-switch.cfg";
    firmwareFile_ = options_.resultsDir + "/switch-soak.hex";
    firmwareSize_ = 64 * 1024 + 100;
    firmwareSha_ = WriteFirmware(firmwareFile_, firmwareSize_);

    // The quiet switches send no traps, so that every trap of the storms comes from a
    // switch that stays monitored, and only polls tell whether a vanishing one is alive.
    for (const uint32_t address : roles_.Quiet()) {
        if (!agent_.Ok("set " + DottedText(address) + " trap 0.0.0.0")) {
            Say("the agent refused to turn off the traps of " + DottedText(address));
            return false;
        }
    }
    if (!OpenWindow() || !MonitorEverySwitch())
        return false;
    TakeReference();
    operator_->SaveAs(fullListFile_);
    if (std::filesystem::file_size(fullListFile_) != options_.switches.size() * kDeviceEntrySize) {
        Say("\"Monitor save as\" did not write every switch to " + fullListFile_);
        return false;
    }
    return true;
}

bool Soak::OpenWindow() {
    window_ = std::make_unique<CPelloraDlg>(MainWindowServices{boxes_, timers_, &UdpSocket::Create,
                                                               cfg_, fileDialogs_, desktop_, clock_,
                                                               &prompt_, ListLocalInterfaces});
    timers_.SetContext(window_.get());
    if (!window_->OnInitDialog()) {
        Say("the main window did not start");
        return false;
    }
    window_->show();
    boxes_.Watch(&window_->notices());
    operator_ = std::make_unique<OperatorActions>(*window_, fileDialogs_);
    return true;
}

bool Soak::MonitorEverySwitch() {
    const int switches = int(options_.switches.size());
    operator_->Discover();
    if (!WaitUntil([&] { return window_->discoveryList().RowCount() >= switches; }, 60000)) {
        Say("only " + std::to_string(window_->discoveryList().RowCount()) + " of " +
            std::to_string(switches) + " switches answered the first discovery");
        return false;
    }
    WaitUntil([] { return false; }, 1500); // the group's copies of the replies
    const int added = operator_->AddAllDiscovered();
    Say("every switch discovered and added to the Monitor List: " + std::to_string(added));
    return added == switches;
}

void Soak::TakeReference() {
    for (const std::vector<std::string>& row : MonitorRows())
        reference_[row[1]] = row;
}

std::vector<std::vector<std::string>> Soak::MonitorRows() const {
    std::vector<std::vector<std::string>> rows;
    QtContentList& list = window_->monitorList();
    for (int row = 0; row < list.RowCount(); ++row) {
        std::vector<std::string> texts;
        for (int column = 0; column <= kLastColumnIndex; ++column)
            texts.push_back(list.Text(row, column));
        rows.push_back(std::move(texts));
    }
    return rows;
}

NoisySwitch Soak::NoisyOf(uint32_t address) const {
    NoisySwitch noisy;
    noisy.address = address;
    const std::string ipText = DottedText(address);
    const DeviceTables& tables = window_->station().tables();
    const std::lock_guard hold(tables.monitorLock);
    for (const SwitchRecord& slot : tables.monitorTable.Used()) {
        if (FieldText(slot.ipText) == ipText) {
            ParseHexText(FieldText(slot.macText), noisy.mac);
            noisy.interfaceVersion = slot.interfaceVersion;
        }
    }
    return noisy;
}

// ---------------------------------------------------------------------------------------
// The load: flood, storms, silences and the operator, all at once.

bool Soak::StartLoad() {
    const EcfSettings& settings = window_->station().settings();
    FloodPlan plan;
    plan.headerTag = settings.headerTag;
    plan.ports = {settings.basePort, settings.unicastPort, settings.groupPort, 64517};
    plan.broadcastPort = settings.basePort;
    plan.groupPort = settings.groupPort;
    plan.groupAddress = ParseDotted(settings.groupAddress);
    plan.workstation = options_.workstation;
    plan.unknownSenders = options_.unknownSenders;
    for (const uint32_t address : roles_.noisy)
        plan.noisy.push_back(NoisyOf(address));
    plan.strayAbout = options_.unknownSenders;
    plan.ratePerSecond = options_.floodRate;
    plan.seed = options_.seed;
    flooder_ = std::make_unique<Flooder>(plan, window_->station().protocolState());
    storms_ = std::make_unique<StormRunner>(agent_, options_.stormRate, options_.stormSeconds,
                                            options_.stormPauseSeconds);

    loadStart_ = std::chrono::steady_clock::now();
    loadSeconds_ = options_.minutes * 60;
    cpuAtLoadStart_ = ProcessCpuSeconds();
    std::string error;
    if (!flooder_->Start(error)) {
        Say("the flood cannot start: " + error);
        return false;
    }
    storms_->Start();
    ScheduleSilences();
    rotation_ = Rotation();
    // Every kind of action, the upgrade included, runs once within the first minute (the
    // first round of the rotation at a quicker pace), so that what the program keeps of
    // them is in place before its memory is watched.
    upgradeAt_ = 30;
    nextActionAt_ = kFirstRoundSeconds;
    Say("load started for " + std::to_string(int(loadSeconds_)) + " s");
    return true;
}

void Soak::ScheduleSilences() {
    const size_t count = roles_.vanishing.size();
    const double spacing = std::max(0.0, (loadSeconds_ - 100) / double(count));
    for (size_t k = 0; k < count; ++k) {
        const double from = 40 + double(k) * spacing;
        const double to = std::min(from + kSilenceSeconds, loadSeconds_ - 5);
        if (to > from)
            silences_.push_back(Silence{roles_.vanishing[k], from, to});
    }
}

void Soak::RunLoad() {
    QEventLoop load;
    loadLoop_ = &load;
    QObject::connect(&tick_, &QTimer::timeout, [this] { OnTick(); });
    tick_.start(100);
    load.exec();
    loadLoop_ = nullptr;
    // A nested loop may still be running an action; it ends before the wind-down goes on.
    WaitUntil([this] { return !acting_; }, 300000, 50);
}

void Soak::OnTick() {
    boxes_.MeasureQueue();
    if (ending_)
        return; // the tick goes on measuring the box queue until the end
    const double now = Elapsed();
    for (Silence& silence : silences_) {
        const std::string ip = DottedText(silence.address);
        if (!silence.silent && now >= silence.from) {
            silence.silent = agent_.Ok("silent " + ip);
            Say("switch " + ip + " goes silent");
        } else if (silence.silent && !silence.back && now >= silence.to) {
            silence.back = agent_.Ok("answer " + ip);
            silence.silentFor = now - silence.from;
            Say("switch " + ip + " answers again");
        }
    }
    if (now >= loadSeconds_) {
        ending_ = true;
        if (loadLoop_ != nullptr)
            loadLoop_->quit();
        return;
    }
    // The operator acts only when no box or dialog is open, as the program's modal windows
    // would have it, and one action at a time. The action runs from a timer of its own, so
    // that this one keeps ticking while the action waits in a dialog.
    if (acting_ || now < nextActionAt_ || boxes_.IsOpen() || window_->notices().Showing() ||
        QApplication::activeModalWidget() != nullptr)
        return;
    acting_ = true;
    QTimer::singleShot(0, window_.get(), [this] {
        RunNextAction();
        const bool firstRound = nextAction_ < rotation_.size();
        nextActionAt_ = Elapsed() + (firstRound ? kFirstRoundSeconds : options_.actionSeconds);
        acting_ = false;
    });
}

std::vector<Soak::NamedAction> Soak::Rotation() {
    auto discover = [this] { operator_->Discover(); };
    auto addAll = [this] {
        WaitUntil([] { return false; }, 1500); // replies to a discovery just sent
        Say("added to the Monitor List: " + std::to_string(operator_->AddAllDiscovered()));
    };
    auto save = [this] { operator_->Save(); };
    auto load = [this] {
        Say("loaded into the Monitor List: " + std::to_string(operator_->Load(fullListFile_)));
    };
    // Each kind comes early in the rotation, so that all have run within the first minute.
    return {{"discover", discover},
            {"delete", [this] { DeleteSome(); }},
            {"load", load},
            {"save", save},
            {"configure", [this] { ConfigureNext(); }},
            {"delete", [this] { DeleteSome(); }},
            {"discover", discover},
            {"add", addAll},
            {"configure", [this] { ConfigureNext(); }}};
}

void Soak::RunNextAction() {
    if (!upgraded_ && Elapsed() >= upgradeAt_) {
        upgraded_ = true;
        ++operations_["upgrade"];
        UpgradeOne();
        return;
    }
    const NamedAction& action = rotation_[nextAction_++ % rotation_.size()];
    ++operations_[action.name];
    Say(std::string("operator: ") + action.name);
    action.run();
}

void Soak::DeleteSome() {
    std::vector<std::string> chosen;
    for (size_t tried = 0; tried < roles_.deletable.size() && chosen.size() < 2; ++tried) {
        const std::string ip =
            DottedText(roles_.deletable[nextDeletable_++ % roles_.deletable.size()]);
        if (operator_->MonitorRow(ip) >= 0)
            chosen.push_back(ip);
    }
    const int deleted = operator_->DeleteMonitored(chosen);
    Say("deleted from the Monitor List: " + std::to_string(deleted));
}

void Soak::ConfigureNext() {
    const size_t k = nextConfigurable_++;
    const std::string ip = DottedText(roles_.configurable[k % roles_.configurable.size()]);
    const std::string name = "soak-" + std::to_string(k + 1);
    const long before = boxes_.Count("Set successful");
    if (!operator_->Configure(ip, name, kPassword)) {
        ++operations_["configure_refused"];
        Say("the configuration dialog of " + ip + " did not take its input");
        return;
    }
    if (WaitUntil([&] { return boxes_.Count("Set successful") > before; }, 5000, 20)) {
        givenNames_[ip] = name;
        ++operations_["configure_ok"];
        Say("switch " + ip + " is now " + name);
    } else {
        ++operations_["configure_unanswered"];
        Say("no \"Set successful\" from " + ip);
    }
}

void Soak::UpgradeOne() {
    const std::string ip = DottedText(roles_.upgraded);
    Say("operator: upgrade firmware of " + ip);
    upgradeWindowClosedByItself_ =
        operator_->Upgrade(ip, firmwareFile_, kPassword, 120000, upgradeStates_);
    Say(std::string("the Firmware Upgrade window ") +
        (upgradeWindowClosedByItself_ ? "closed after the transfer" : "did not finish"));
}

// ---------------------------------------------------------------------------------------
// After the load: everything quiet again, every switch in the Monitor List and refreshed.

bool Soak::WindDown() {
    cpuAtLoadEnd_ = ProcessCpuSeconds();
    flooder_->Stop();
    Say("flood stopped; waiting for the storm under way to end");
    // The storm's answer comes only at its end; the window keeps receiving meanwhile.
    storms_->RequestStop();
    WaitUntil([this] { return storms_->Finished(); }, (options_.stormSeconds + 90) * 1000, 50);
    storms_->Stop();
    for (const Silence& silence : silences_)
        if (silence.silent && !silence.back)
            agent_.Ok("answer " + DottedText(silence.address));

    // The result check of the upgrade ends with a box; it clears the Discovery List at
    // each of its passes, so the last additions wait for it.
    if (upgraded_) {
        WaitUntil(
            [&] {
                return boxes_.Count(kUpgradeSucceededMessage) +
                           boxes_.Count(kUpgradeFailedMessage) >
                       0;
            },
            150000, 100);
    }
    operator_->Discover();
    WaitUntil([] { return false; }, 3000);
    const int added = operator_->AddAllDiscovered();
    Say("last additions to the Monitor List: " + std::to_string(added));

    // One more discovery refreshes every row from its switch's own answer.
    const long discoverBefore = AgentStat("discover");
    operator_->Discover();
    const long expectedReplies = discoverBefore + 2 * long(options_.switches.size());
    const bool refreshed =
        WaitUntil([&] { return AgentStat("discover") >= expectedReplies; }, 30000, 200);
    const long traps = AgentStat("traps");
    WaitUntil([&] { return window_->station().trapStore().trapCount >= traps; }, 60000, 50);
    WaitUntil([] { return false; }, 2000);
    operator_->Save();
    window_->station().eventLog().Flush();
    Say("wound down");
    return refreshed;
}

} // namespace nelumo::soak
