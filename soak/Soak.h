#pragma once

#include "AgentControl.h"
#include "Flooder.h"
#include "HeldMessageBoxes.h"
#include "OperatorActions.h"
#include "ResourceSampler.h"
#include "SoakFacts.h"
#include "StormRunner.h"
#include "SwitchRoles.h"

#include "app/PelloraDlg.h"
#include "platform/qt/QtTimers.h"
#include "support/FakeAddressPrompt.h"
#include "support/FakePlatform.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nelumo::soak {

struct SoakOptions {
    double minutes = 10;
    std::string resultsDir;               // facts, the cfg folder, the firmware file
    std::string agentControl;             // the agent's control socket
    std::vector<uint32_t> switches;       // the agent's addresses, in its table order
    std::vector<uint32_t> unknownSenders; // extra addresses on the bridge, no switch's
    std::vector<uint32_t> workstation;    // the workstation's address in each range
    int floodRate = 2000;                 // datagrams per second during a flood burst
    int stormRate = 500;
    int stormSeconds = 10;
    int stormPauseSeconds = 5;
    int actionSeconds = 5; // between two of the operator's actions
    int boxHoldMs = 20;    // how long the operator takes to read a box
    uint64_t seed = 1;
};

// The soak: the real main window against the test LAN's 256 switches for minutes on end,
// with everything at once, then the facts for scripts/soak to judge.
class Soak {
public:
    explicit Soak(SoakOptions options);
    ~Soak();
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    // Runs it all. False when the driver could not do its own part (the program's
    // behaviour is judged from the facts, which are written either way).
    bool Run();

private:
    // A switch that goes silent for a while.
    struct Silence {
        uint32_t address;
        double from, to; // seconds into the load
        bool silent = false, back = false;
        double silentFor = 0;
    };
    struct NamedAction {
        const char* name;
        std::function<void()> run;
    };

    double Elapsed() const;
    void Say(const std::string& text) const { Note(Elapsed(), text); }

    bool SetUp();
    bool OpenWindow();
    bool MonitorEverySwitch();
    void TakeReference();
    bool StartLoad();
    void RunLoad();
    void OnTick();
    void ScheduleSilences();
    void RunNextAction();
    std::vector<NamedAction> Rotation();
    void DeleteSome();
    void ConfigureNext();
    void UpgradeOne();
    bool WindDown();
    void NoteFacts();
    void NoteTableFacts();
    void NoteLogFacts();
    void NoteLoadFacts();
    void NoteMemory(const std::vector<ResourceSampler::Sample>& samples, const std::string& what,
                    long ResourceSampler::Sample::*kb);
    bool NoteReloadFacts();
    std::vector<std::vector<std::string>> MonitorRows() const;
    std::vector<FloodKind> Kinds() const;
    NoisySwitch NoisyOf(uint32_t address) const;
    bool IsAgentSwitch(const std::string& ipText) const;
    long AgentStat(const std::string& key) const;

    SoakOptions options_;
    SwitchRoles roles_;
    AgentControl agent_;
    std::string cfg_;
    std::string fullListFile_;
    std::string firmwareFile_;
    std::string firmwareSha_;
    size_t firmwareSize_ = 0;

    HeldMessageBoxes boxes_;
    QtTimers timers_;
    test::FakeFileDialogs fileDialogs_;
    test::FakeDesktop desktop_;
    SystemClock clock_;
    test::FakeAddressPrompt prompt_;
    std::unique_ptr<CPelloraDlg> window_;
    std::unique_ptr<OperatorActions> operator_;

    std::unique_ptr<Flooder> flooder_;
    std::unique_ptr<StormRunner> storms_;
    ResourceSampler sampler_{std::chrono::seconds(2)};
    SoakFacts facts_;

    std::chrono::steady_clock::time_point loadStart_;
    double loadSeconds_ = 0;
    double cpuAtLoadStart_ = 0;
    double cpuAtLoadEnd_ = 0;
    QTimer tick_;
    QEventLoop* loadLoop_ = nullptr;
    bool acting_ = false;
    bool ending_ = false;
    double nextActionAt_ = 0;
    size_t nextAction_ = 0;
    std::vector<NamedAction> rotation_;
    std::vector<Silence> silences_;
    size_t nextDeletable_ = 0;
    size_t nextConfigurable_ = 0;
    std::map<std::string, long> operations_;
    double upgradeAt_ = 0;
    bool upgraded_ = false;
    bool upgradeWindowClosedByItself_ = false;
    std::vector<std::string> upgradeStates_;

    // Every switch's Monitor List row as first seen, by address, and the system names the
    // operator gave since (once the switch said "Set successful").
    std::map<std::string, std::vector<std::string>> reference_;
    std::map<std::string, std::string> givenNames_;
};

} // namespace nelumo::soak
