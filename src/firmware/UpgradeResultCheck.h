#pragma once

#include "devices/DeviceLists.h"
#include "firmware/UpgradeContext.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "settings/EcfSettings.h"

#include <memory>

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
// keeps receiving all the while.
class UpgradeResultCheck {
public:
    UpgradeResultCheck(UpgradeContext& context, Sockets& sockets, DeviceLists& lists,
                       const EcfSettings& settings, Notices& notices, Timers& timers);

    void Start();
    bool Running() const { return running_; }

private:
    void SendPasses();
    void Pass();
    void AfterPass();
    void Finish(bool succeeded);

    UpgradeContext& context_;
    Sockets& sockets_;
    DeviceLists& lists_;
    const EcfSettings& settings_;
    Notices& notices_;
    Timers& timers_;
    // Steps that fall due after this object is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool running_ = false;
};

} // namespace nelumo
