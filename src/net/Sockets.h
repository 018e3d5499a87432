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

    Sockets(Factory factory, MessageBoxes& boxes, const EcfSettings& settings, Timers& timers);

    // Created in this order at start-up; a failure is shown and the socket stays closed.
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
    Timers& timers_;
    Factory factory_;
    std::unique_ptr<DatagramSocket> broadcast_, group_, unicast_;
    bool closed_ = false;
};

} // namespace nelumo
