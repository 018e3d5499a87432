#pragma once

#include "firmware/TransferEvents.h"
#include "outcome/Outcome.h"

#include <functional>
#include <string_view>

namespace nelumo {

// What an upgrade run tells the front end that drives it: the window's Firmware Upgrade box,
// or the command line. Each makes its own words and its own ending from these; the run
// decides nothing by them.
//
// ShowProgress and Later are called on the transfer's thread and only hand over; everything
// else comes on the thread that owns the run.
class UpgradeFeedback {
public:
    virtual ~UpgradeFeedback() = default;

    // Runs step on the thread that owns the run, soon; dropped when the feedback is gone by
    // then.
    virtual void Later(std::function<void()> step) = 0;

    // The Upgrade State box's text, other than progress: "Wait....", "Trigger failed",
    // "Device not found", a give-up.
    virtual void ShowState(std::string_view text) = 0;
    // A block went out (the transfer's thread).
    virtual void ShowProgress(const TransferProgress& progress) = 0;

    // Start is over. Done: the write request went out and the transfer runs. Otherwise why
    // no transfer runs (a check refused the password or the file, the trigger went
    // unanswered or was refused, a send failed); Start may be pressed again.
    virtual void StartEnded(const Outcome& outcome) = 0;
    // The transfer is over. Done: the switch has the whole image and the result check runs.
    // RefusedBySwitch (with its words): the switch sent an ERROR and is heard no more; the
    // front end tells it and then calls UpgradeRun::EndRefused. NoAnswer, LocalError: given up
    // or stopped by the file (the state text and the boxes told how).
    virtual void TransferEnded(const Outcome& outcome) = 0;
    // The result check is over. Done: the switch answered after its restart. NoAnswer: it did
    // not within the passes. LocalError: the check could not send.
    virtual void ResultKnown(const Outcome& outcome) = 0;
};

} // namespace nelumo
