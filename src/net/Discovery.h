#pragma once

#include "devices/DeviceLists.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "settings/EcfSettings.h"

namespace nelumo {

// The "Discover" button: empties the Discovery List and asks every switch on the segment
// to answer, once by broadcast and once through the group. Replies fill the list as they
// arrive; there is no end to a discovery.
//
// The list and its table are emptied together when the button is pressed. The requests
// leave after the group has been re-joined (half a second), and a reply that arrives in
// between is listed like any other.
class Discovery {
public:
    Discovery(Sockets& sockets, DeviceLists& lists, Notices& notices, const EcfSettings& settings);

    void OnDiscover();

private:
    void SendRequests();

    Sockets& sockets_;
    DeviceLists& lists_;
    Notices& notices_;
    const EcfSettings& settings_;
};

} // namespace nelumo
