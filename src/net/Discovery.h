#pragma once

#include "devices/DeviceLists.h"
#include "net/Sockets.h"
#include "platform/ListView.h"
#include "platform/MessageBoxes.h"
#include "platform/Timers.h"
#include "settings/EcfSettings.h"

namespace nelumo {

// The "Discover" button: empties the Discovery List and asks every switch on the segment
// to answer, once by broadcast and once through the group. Replies fill the list as they
// arrive; there is no end to a discovery.
class Discovery {
public:
    Discovery(Sockets& sockets, DeviceLists& lists, ListView& discoveryList, MessageBoxes& boxes,
              Timers& timers, const EcfSettings& settings);

    void OnDiscover();

private:
    void SendRequests();

    Sockets& sockets_;
    DeviceLists& lists_;
    ListView& discoveryList_;
    MessageBoxes& boxes_;
    Timers& timers_;
    const EcfSettings& settings_;
};

} // namespace nelumo
