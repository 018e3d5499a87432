#pragma once

#include "IgmpCapture.h"

#include <cstdint>
#include <string>

namespace nelumo::agent {

// Captures the IGMP messages sent to the group across the lab's LAN: a packet socket on the
// loose end of the bridge's veth pair (nelumo0x) sees every datagram that leaves through the
// bridge, as a switch on the wire would.
class IgmpListener {
public:
    explicit IgmpListener(uint32_t group) : group_(group) {}
    ~IgmpListener();
    IgmpListener(const IgmpListener&) = delete;
    IgmpListener& operator=(const IgmpListener&) = delete;

    // Starts a new capture, forgetting the reports of the last. Returns false with the reason.
    bool Start(std::string& error);
    void Stop();
    int fd() const { return fd_; }

    // Reads what is waiting and records the IGMP messages to the group.
    void Receive();
    const IgmpCapture& capture() const { return capture_; }

private:
    uint32_t group_;
    int fd_ = -1;
    IgmpCapture capture_;
};

} // namespace nelumo::agent
