#pragma once

#include "devices/DeviceLists.h"
#include "firmware/UpgradeContext.h"
#include "net/Sockets.h"
#include "outcome/Lifetime.h"
#include "outcome/Outcome.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "settings/EcfSettings.h"

#include <functional>

namespace nelumo {

inline constexpr int kRestartWaitMs = 12000;
inline constexpr int kResultPassMs = 1000;
inline constexpr uint32_t kMaxResultPasses = 110;
inline constexpr const char* kUpgradeSucceededMessage = "Firmware upgrade successful.";
inline constexpr const char* kUpgradeFailedMessage = "Firmware upgrade failed.";

// After a complete transfer: waits 12 seconds while the switch restarts, then asks every
// switch to answer, once a second, until the upgraded switch has answered or 110 passes went
// by, and says which. Each pass empties the Discovery List and its table together, so that
// the replies of the pass fill it. Runs on the window's thread with its timers; the window
// keeps receiving all the while. Its boxes are posted as it ends; onEnded then hears how: Done
// (the switch answered), NoAnswer, LocalError (the request could not be sent), Cancelled (the
// sockets closed).
class UpgradeResultCheck {
public:
    using Ended = std::function<void(const Outcome&)>;
    UpgradeResultCheck(UpgradeContext& context, Sockets& sockets, DeviceLists& lists,
                       const EcfSettings& settings, Notices& notices, Timers& timers,
                       Ended onEnded = {});

    void Start();
    bool Running() const { return running_; }

private:
    void SendPasses();
    void Pass();
    void AfterPass();
    void Finish(bool succeeded);
    void End(const Outcome& outcome);

    UpgradeContext& context_;
    Sockets& sockets_;
    DeviceLists& lists_;
    const EcfSettings& settings_;
    Notices& notices_;
    Timers& timers_;
    Ended onEnded_;
    bool running_ = false;
    // Steps that fall due after this object is gone, or after a new Start, do nothing.
    Lifetime lifetime_;
};

} // namespace nelumo
