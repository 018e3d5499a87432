/*
 * Sends the discovery request, one header-only packet built with the configured tag. It goes out
 * by broadcast and then to the group, after the group membership has been renewed.
 */
#include "net/Discovery.h"

#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

namespace nelumo {

Discovery::Discovery(Sockets& sockets, DeviceLists& lists, const EcfSettings& settings)
    : sockets_(sockets), lists_(lists), settings_(settings) {}

void Discovery::OnDiscover(std::function<void(const Outcome&)> sent) {
    lists_.NoteBroadcastSent();
    lists_.ClearDiscoveryList();
    sockets_.RejoinGroup([this, sent = std::move(sent)] {
        const Outcome outcome = SendRequests();
        if (sent) {
            sent(outcome);
        }
    });
}

Outcome Discovery::SendRequests() {
    if (!sockets_.broadcastSocket().SetBroadcast()) {
        return Outcome::Local(LocalFailure::BroadcastNotAllowed);
    }
    uint8_t request[kHeaderSize];
    BuildHeader(request, CMD_DISCOVER, settings_.headerTag);
    // A failed broadcast returns at once, so the group request is then not sent either.
    if (!sockets_.SendBroadcast(request, sizeof request)) {
        return Outcome::Local(LocalFailure::DiscoveryBroadcastFailed);
    }
    if (!sockets_.SendToGroup(request, sizeof request)) {
        return Outcome::Local(LocalFailure::DiscoveryGroupFailed);
    }
    return Outcome::Done();
}

} // namespace nelumo
