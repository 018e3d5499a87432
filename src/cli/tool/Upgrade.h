#pragma once

#include "cli/ExitCode.h"
#include "cli/tool/CliNotices.h"
#include "cli/tool/EventLoop.h"
#include "devices/TargetRef.h"
#include "firmware/FirmwareUpgrade.h"

#include <functional>
#include <string>

namespace nelumo::cli {

// What the upgrade command runs with: the loop and notices of the command, the core's firmware
// part, the switch the launcher chose in the Monitor List, the streams for the question and the
// progress, the descriptor that announces a signal, and what ends the command after one (it
// tells what was done and gives the exit status).
struct UpgradeCommand {
    EventLoop& loop;
    CliNotices& notices;
    FirmwareUpgrade& firmware;
    TargetRef target;
    int in;
    int err;
    int signalFd;
    std::function<ExitCode(const std::string& done)> stopped;
};

// The window's firmware upgrade without its window: the checks (the subnet question asked on
// a terminal), then the switch's run (the trigger, the transfer on its own thread with its
// progress on err, the result check). Returns once the switch answered after its restart, or
// gave up. A signal (the loop interrupted) cancels the transfer, telling the switch with a
// TFTP ERROR.
ExitCode UpgradeFirmware(const UpgradeCommand& command, const std::string& password,
                         const std::string& path);

} // namespace nelumo::cli
