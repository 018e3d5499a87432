#pragma once

#include "devices/DeviceLists.h"
#include "net/Sockets.h"
#include "outcome/Outcome.h"

#include "settings/EcfSettings.h"
#include <functional>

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
    Discovery(Sockets& sockets, DeviceLists& lists, const EcfSettings& settings);

    // sent: once the requests went out (Done) or a send failed (a local error).
    void OnDiscover(std::function<void(const Outcome&)> sent);
    // The requests again, at once, keeping the switches that answered so far: a retry of
    // a discovery whose answers may have been lost.
    Outcome SendRequests();

private:
    Sockets& sockets_;
    DeviceLists& lists_;
    const EcfSettings& settings_;
};

} // namespace nelumo
