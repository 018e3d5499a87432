#include "net/UdpSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo {

bool ParseIpv4(const char* text, uint32_t& address) {
    in_addr parsed{};
    if (inet_aton(text, &parsed) == 0)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

UdpSocket::~UdpSocket() {
    Close();
}

std::unique_ptr<DatagramSocket> UdpSocket::Create() {
    return std::make_unique<UdpSocket>();
}

bool UdpSocket::Open() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    fd_.store(fd);
    if (fd < 0)
        return false;
    // 256 switches answer a discovery twice within milliseconds: room for all of them
    // while the window is busy (the kernel caps the size at its own limit).
    int bytes = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // Each datagram then comes with the number the kernel dropped for want of room so far.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    return true;
}

bool UdpSocket::Bind(uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    return ::bind(fd_.load(), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::BindBeside(uint16_t port, uint32_t peerAddress, uint16_t peerPort) {
    // The sockets of one user that all set SO_REUSEPORT share the port; the kernel hands a
    // datagram to the connected one whose peer sent it before any other.
    const int on = 1;
    if (::setsockopt(fd_.load(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 || !Bind(port)) {
        return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(peerAddress);
    peer.sin_port = htons(peerPort);
    return ::connect(fd_.load(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
}

bool UdpSocket::Membership(int option, const char* groupAddress, int interfaceIndex) {
    // Index 0 leaves the choice of the interface to the routing table.
    ip_mreqn request{};
    if (inet_aton(groupAddress, &request.imr_multiaddr) == 0)
        return false;
    request.imr_address.s_addr = htonl(INADDR_ANY);
    request.imr_ifindex = interfaceIndex;
    return ::setsockopt(fd_.load(), IPPROTO_IP, option, &request, sizeof request) == 0;
}

bool UdpSocket::JoinGroup(const char* groupAddress) {
    return Membership(IP_ADD_MEMBERSHIP, groupAddress, 0);
}

bool UdpSocket::DropGroup(const char* groupAddress) {
    return Membership(IP_DROP_MEMBERSHIP, groupAddress, 0);
}

bool UdpSocket::JoinGroupOn(const char* groupAddress, int interfaceIndex) {
    return Membership(IP_ADD_MEMBERSHIP, groupAddress, interfaceIndex);
}

bool UdpSocket::DropGroupOn(const char* groupAddress, int interfaceIndex) {
    return Membership(IP_DROP_MEMBERSHIP, groupAddress, interfaceIndex);
}

bool UdpSocket::SetBroadcast() {
    int on = 1;
    return ::setsockopt(fd_.load(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool UdpSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    ssize_t sent = ::sendto(fd_.load(), data, n, MSG_NOSIGNAL | MSG_DONTWAIT,
                            reinterpret_cast<sockaddr*>(&to), sizeof to);
    return sent == static_cast<ssize_t>(n);
}

bool UdpSocket::SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                          int interfaceIndex) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    iovec payload{const_cast<uint8_t*>(data), n};
    // The interface is named in the datagram's packet information; the kernel then routes
    // it out there, with that interface's address as its source.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = interfaceIndex;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    const ssize_t sent = ::sendmsg(fd_.load(), &message, MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(n);
}

bool UdpSocket::Receive(ReceivedDatagram& datagram) {
    sockaddr_in from{};
    iovec buffer{datagram.bytes, sizeof datagram.bytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_.load(), &message, MSG_DONTWAIT);
    if (n < 0)
        return false;
    // A longer datagram arrives cut to the buffer; nothing past it is ever read.
    datagram.length = static_cast<int>(n);
    datagram.sender = ntohl(from.sin_addr.s_addr);
    datagram.senderPort = ntohs(from.sin_port);
    // The kernel adds the drop count only once there was a drop.
    datagram.socketDrops = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SO_RXQ_OVFL &&
            header->cmsg_len >= CMSG_LEN(sizeof(uint32_t))) {
            std::memcpy(&datagram.socketDrops, CMSG_DATA(header), sizeof(uint32_t));
        }
    }
    return true;
}

void UdpSocket::Close() {
    int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

} // namespace nelumo
