#pragma once

#include "cli/Invocation.h"
#include "cli/RunResults.h"
#include "cli/tool/EventLoop.h"
#include "devices/DeviceLists.h"
#include "devices/TargetRef.h"
#include "firmware/FirmwareUpgrade.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nelumo::cli {

// One switch of a roll-out, as the command chose it in the Monitor List.
struct RollOutTarget {
    std::string name;   // as the command line named it
    TargetRef target;   // its Monitor List entry
    std::string before; // the version it reported before its upgrade
    // Set when it could not be chosen: its line, told at its turn as a failure.
    std::optional<SwitchResult> refused;
};

// What a roll-out runs with: the command's loop, the core's firmware part and lists, and
// where its lines go.
struct RollOutServices {
    EventLoop& loop;
    FirmwareUpgrade& firmware;
    DeviceLists& lists;
    int err;
};

// The firmware upgrade of several switches: up to --parallel runs side by side, each with
// its transfer's socket and thread; the first --canary switches alone before the rest, and
// the rest only when all of them came back; no new run after --max-failures failed. Each run
// ends in its switch's result check, and the switch's version after it is read from its
// answer. A line on err tells each switch's start and end as they happen.
class RollOutRunner {
public:
    RollOutRunner(const RollOutServices& services, const RollOut& settings, std::string password,
                  std::string image);
    ~RollOutRunner();
    RollOutRunner(const RollOutRunner&) = delete;
    RollOutRunner& operator=(const RollOutRunner&) = delete;

    // Runs until every switch ended or was left out; a result each, in their order, with
    // the versions before and after as its extra columns.
    std::vector<SwitchResult> Run(const std::vector<RollOutTarget>& targets);

    // SIGINT or SIGTERM: the first stops new runs from starting and lets the running ones
    // finish; the next cancels those too, telling each switch with a TFTP ERROR.
    void OnSignal();
    // Whether a signal came while it ran.
    bool Signalled() const { return signals_ > 0; }

private:
    class Feedback;
    struct Active;

    void StartNext(const std::vector<RollOutTarget>& targets);
    void Begin(size_t index, const RollOutTarget& target);
    bool CanStartAnother() const;
    void Collect();
    void CancelRunning();
    void Say(const std::string& text) const;
    std::string VersionNow(const TargetRef& target) const;

    RollOutServices services_;
    RollOut settings_;
    std::string password_;
    std::string image_;
    std::vector<SwitchResult> results_;
    std::vector<std::unique_ptr<Active>> active_;
    size_t next_ = 0;
    int failures_ = 0;
    int signals_ = 0;
    std::string leftOut_; // why the switches not started were left out; empty while none
};

} // namespace nelumo::cli
