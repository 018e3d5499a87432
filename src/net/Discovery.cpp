#include "net/Discovery.h"

#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

Discovery::Discovery(Sockets& sockets, DeviceLists& lists, Notices& notices,
                     const EcfSettings& settings)
    : sockets_(sockets), lists_(lists), notices_(notices), settings_(settings) {}

void Discovery::OnDiscover() {
    lists_.NoteBroadcastSent();
    lists_.ClearDiscoveryList();
    sockets_.RejoinGroup([this] { SendRequests(); });
}

void Discovery::SendRequests() {
    if (!sockets_.broadcastSocket().SetBroadcast()) {
        notices_.Error("Set socketopt error");
        return;
    }
    uint8_t request[kHeaderSize];
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    if (!sockets_.SendBroadcast(request, sizeof request)) {
        notices_.Error("Please make sure your computer has an IP address.");
        return;
    }
    if (!sockets_.SendToGroup(request, sizeof request)) {
        notices_.Error("Discovery sento fail");
    }
}

} // namespace nelumo
