#pragma once

#include "net/DatagramSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/Timers.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <memory>

namespace nelumo {

// The program's three UDP sockets: broadcastSocket (port B, broadcast requests),
// groupSocket (port B + 6, member of the group, group requests) and unicastSocket
// (port B + 1, requests to one switch). They live from start-up to shutdown.
class Sockets {
public:
    using Factory = std::function<std::unique_ptr<DatagramSocket>()>;

    Sockets(Factory factory, MessageBoxes& boxes, const EcfSettings& settings);

    // Created in this order at start-up; a failure is shown and the socket stays closed.
    void CreateBroadcastSocket();
    bool CreateGroupSocket(); // false: the program must close
    void CreateUnicastSocket();

    // Closes broadcast, group and unicast sockets, in that order; only the first call
    // does anything.
    void CloseAll();
    bool Closed() const { return closed_; }

    // Leaves and re-joins the group (200 ms apart) and runs then 300 ms later, the
    // window receiving meanwhile.
    void RejoinGroup(Timers& timers, std::function<void()> then);

    DatagramSocket& broadcastSocket() { return *broadcast_; }
    DatagramSocket& groupSocket() { return *group_; }
    DatagramSocket& unicastSocket() { return *unicast_; }
    // The group's address in host order, 0 when it is no address.
    uint32_t GroupAddress() const;

private:
    std::unique_ptr<DatagramSocket> Create(uint16_t port, const char* socketError,
                                           const char* joinGroup);

    MessageBoxes& boxes_;
    const EcfSettings& settings_;
    Factory factory_;
    std::unique_ptr<DatagramSocket> broadcast_, group_, unicast_;
    bool closed_ = false;
};

} // namespace nelumo
