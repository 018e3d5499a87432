#pragma once

#include "net/DatagramSocket.h"
#include "net/LocalInterfaces.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <memory>
#include <vector>

namespace nelumo {

// The program's three UDP sockets: broadcastSocket (port B, broadcast requests),
// groupSocket (port B + 6, member of the group, group requests) and unicastSocket
// (port B + 1, requests to one switch). They live from start-up to shutdown.
//
// A workstation may have several interfaces with switches behind each. Requests meant for
// every switch go out on each interface that can carry them, the group is joined on each
// interface that can send to a group, and the list of interfaces is read afresh for every
// such request. Without a list of interfaces (none given) they take the routing table's
// choice, as on a workstation with one interface.
class Sockets {
public:
    using Factory = std::function<std::unique_ptr<DatagramSocket>()>;
    using InterfaceSource = std::function<bool(std::vector<LocalInterface>& out, int& error)>;

    Sockets(Factory factory, Notices& notices, const EcfSettings& settings, Timers& timers,
            InterfaceSource interfaces = {});

    // Created in this order at start-up; a failure is told (a notice) and the socket stays
    // closed.
    void CreateBroadcastSocket();
    bool CreateGroupSocket(); // false: the program must close
    void CreateUnicastSocket();

    // Closes broadcast, group and unicast sockets, in that order; only the first call
    // does anything.
    void CloseAll();
    bool Closed() const { return closed_; }

    // Renews the group membership before an operator's request: leaves the group, 200 ms
    // later joins it again, and 300 ms after that runs the caller's next step. The window
    // goes on receiving meanwhile. Nothing runs once the sockets are closed.
    void RejoinGroup(std::function<void()> then);
    static constexpr int kRejoinLeaveMs = 200;
    static constexpr int kRejoinJoinMs = 300;

    // A request to every switch: to 255.255.255.255 from broadcastSocket, and to the group
    // from groupSocket, once on each interface that can carry it. True when at least one
    // interface took the datagram.
    bool SendBroadcast(const uint8_t* data, size_t n);
    bool SendToGroup(const uint8_t* data, size_t n);

    DatagramSocket& broadcastSocket() { return *broadcast_; }
    DatagramSocket& groupSocket() { return *group_; }
    DatagramSocket& unicastSocket() { return *unicast_; }
    // The group's address in host order, 0 when it is no address.
    uint32_t GroupAddress() const;

private:
    std::unique_ptr<DatagramSocket> Create(uint16_t port, const char* socketError, bool joinGroup);
    // The interfaces for one reach, read now; empty without a list of interfaces.
    std::vector<LocalInterface> Interfaces(Reach reach) const;
    // Joins the group on every multicast interface (or on the routing table's choice);
    // true when any join succeeded.
    bool Join(DatagramSocket& socket);
    void Leave(DatagramSocket& socket);

    Notices& notices_;
    const EcfSettings& settings_;
    Timers& timers_;
    Factory factory_;
    InterfaceSource interfaces_;
    std::unique_ptr<DatagramSocket> broadcast_, group_, unicast_;
    // The interfaces the group was joined on last, so that each membership is renewed.
    std::vector<int> joined_;
    bool closed_ = false;
};

} // namespace nelumo
