#include "net/Discovery.h"

#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

Discovery::Discovery(Sockets& sockets, DeviceLists& lists, ListView& discoveryList,
                     MessageBoxes& boxes, Timers& timers, const EcfSettings& settings)
    : sockets_(sockets), lists_(lists), discoveryList_(discoveryList), boxes_(boxes),
      timers_(timers), settings_(settings) {}

void Discovery::OnDiscover() {
    lists_.NoteBroadcastSent();
    discoveryList_.DeleteAllRows();
    sockets_.RejoinGroup(timers_, [this] { SendRequests(); });
}

void Discovery::SendRequests() {
    uint8_t request[kHeaderSize];
    if (!sockets_.broadcastSocket().SetBroadcast()) {
        boxes_.Error("Set socketopt error");
        return;
    }
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    lists_.ClearDiscoveryTable();
    if (!sockets_.broadcastSocket().SendTo(kLimitedBroadcast, settings_.agentPort, request,
                                           sizeof request)) {
        boxes_.Error("Please make sure your computer has an IP address.");
        return;
    }
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    lists_.ClearDiscoveryTable();
    if (!sockets_.groupSocket().SendTo(sockets_.GroupAddress(), settings_.agentPort, request,
                                       sizeof request))
        boxes_.Error("Discovery sento fail");
}

} // namespace nelumo
