#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace nelumo {

// The receive buffer: longer datagrams are cut to this size.
inline constexpr int kReceiveBufferSize = 1500;

struct ReceivedDatagram {
    uint8_t bytes[kReceiveBufferSize];
    int length = 0;
    uint32_t sender = 0; // host order
    uint16_t senderPort = 0;
    // Datagrams the kernel dropped at this socket since it was opened because its receive
    // buffer was full, as told with this datagram (the count wraps at 2^32); 0 while none
    // was dropped, or where the socket does not tell.
    uint32_t socketDrops = 0;
};

// One UDP socket. Every operation reports success; sends may come from any thread.
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    virtual bool Open() = 0;
    virtual bool Bind(uint16_t port) = 0; // any local address
    // Binds the port on any local address beside other sockets of this program bound the
    // same way, and takes datagrams from the peer's address and port alone: several
    // exchanges from one local port, each with its own peer. A socket that cannot says no.
    virtual bool BindBeside(uint16_t port, uint32_t peerAddress, uint16_t peerPort) {
        static_cast<void>(port);
        static_cast<void>(peerAddress);
        static_cast<void>(peerPort);
        return false;
    }
    virtual bool JoinGroup(const char* groupAddress) = 0; // on any interface
    virtual bool DropGroup(const char* groupAddress) = 0;
    // The same on one interface, by its index.
    virtual bool JoinGroupOn(const char* groupAddress, int interfaceIndex) = 0;
    virtual bool DropGroupOn(const char* groupAddress, int interfaceIndex) = 0;
    virtual bool SetBroadcast() = 0;
    // address in host order
    virtual bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) = 0;
    // The same out of one interface, by its index (for broadcast and group requests).
    virtual bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                           int interfaceIndex) = 0;
    // Reads one waiting datagram without blocking; false when none is waiting.
    virtual bool Receive(ReceivedDatagram& datagram) = 0;
    virtual void Close() = 0;
    // The descriptor whose readiness announces a datagram, -1 when closed.
    virtual int Handle() const = 0;
};

// A dotted IPv4 text in host order, read the way the C library reads addresses;
// false when the text is no address.
bool ParseIpv4(const char* text, uint32_t& address);

inline constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

} // namespace nelumo
