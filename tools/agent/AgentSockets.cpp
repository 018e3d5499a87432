/*
 * Wraps the Linux socket calls behind the agent's UDP ports, with addresses passed in host order
 * and converted at each system call. OpenUdpPort turns on IP_PKTINFO so that
 * ReceiveWithDestination can tell which local address and interface each datagram reached.
 * SendFrom uses the same ancillary data to choose the source address of a reply. AddressInterfaces
 * and InterfaceOf map local addresses to interface indexes taken from getifaddrs, and the join
 * helpers add a socket to a multicast group. Descriptor owns one descriptor and closes it on
 * destruction or reset.
 */
#include "AgentSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo::agent {

std::string Dotted(uint32_t hostOrder) {
    char text[INET_ADDRSTRLEN] = {};
    // inet_ntop reads the address in network order, so the host-order value is swapped first; e.g.
    // 0xC6336407 prints as 198.51.100.7.
    const uint32_t wire = htonl(hostOrder);
    inet_ntop(AF_INET, &wire, text, sizeof text);
    return text;
}

sockaddr_in Endpoint(uint32_t hostOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(hostOrder);
    address.sin_port = htons(port);
    return address;
}

void Complain(const std::string& what) {
    // Reads errno, so it must come right after the failing call, before anything else can change
    // it.
    std::fprintf(stderr, "nelumo-agent: %s: %s\n", what.c_str(), std::strerror(errno));
}

uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds on a clock that does not step back with the wall clock; e.g. 5 s and
    // 250,000,000 ns give 5250.
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

bool SetFlag(int fd, int level, int option) {
    const int on = 1;
    return ::setsockopt(fd, level, option, &on, sizeof on) == 0;
}

bool JoinGroup(int fd, uint32_t group) {
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl(group);
    // INADDR_ANY leaves the choice of interface for the join to the kernel.
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    return ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
}

std::unordered_map<uint32_t, int> AddressInterfaces() {
    std::unordered_map<uint32_t, int> addresses;
    ifaddrs* list = nullptr;
    // When getifaddrs fails the map is empty, so InterfaceOf then answers 0 for every address.
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
        // emplace keeps the first interface seen when an address appears twice; an index of 0
        // means if_nametoindex could not resolve the name.
        addresses.emplace(ntohl(in->sin_addr.s_addr), int(::if_nametoindex(item->ifa_name)));
    }
    ::freeifaddrs(list);
    return addresses;
}

int InterfaceOf(uint32_t address) {
    // Builds the whole map again on each call.
    const std::unordered_map<uint32_t, int> addresses = AddressInterfaces();
    const auto found = addresses.find(address);
    return found == addresses.end() ? 0 : found->second;
}

bool JoinGroupOnBridges(int fd, uint32_t group) {
    bool joined = false;
    for (const char* bridge : {"nelumo0", "nelumo1"}) {
        const unsigned index = ::if_nametoindex(bridge);
        // A bridge that does not exist in this namespace is skipped.
        if (index == 0)
            continue;
        ip_mreqn membership{};
        membership.imr_multiaddr.s_addr = htonl(group);
        membership.imr_ifindex = int(index);
        // The setsockopt call sits on the left of || so it runs for every bridge; with joined on
        // the left, a first success would skip the later joins.
        joined =
            ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0 ||
            joined;
    }
    return joined;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Descriptor::reset(int fd) {
    // Closes the descriptor held before taking the new one.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int OpenUdpPort(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Complain("socket");
        return -1;
    }
    const sockaddr_in local = Endpoint(INADDR_ANY, port);
    // IP_PKTINFO must be on before any datagram is read, since ReceiveWithDestination needs it to
    // learn each destination.
    if (!SetFlag(fd, SOL_SOCKET, SO_REUSEADDR) || !SetFlag(fd, IPPROTO_IP, IP_PKTINFO)) {
        Complain("setsockopt");
        ::close(fd);
        return -1;
    }
    // Each failure after socket() closes fd before returning -1, so the caller owns a descriptor
    // only on success.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Complain("bind to port " + std::to_string(port));
        ::close(fd);
        return -1;
    }
    return fd;
}

ssize_t ReceiveWithDestination(int fd, uint8_t* buffer, size_t capacity, sockaddr_in& from,
                               uint32_t& destination, int* interfaceIndex) {
    from = {};
    iovec part{buffer, capacity};
    // Room for one in_pktinfo control message, aligned as cmsghdr requires.
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &message, 0);
    if (n < 0) {
        // An empty queue and an interrupted call are expected on a non-blocking socket, so only
        // other errors are reported.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            Complain("recvmsg");
        return -1;
    }
    // A datagram of exactly capacity bytes also reads as 0, since a truncated one could have that
    // length; a sender that is not IPv4, or whose address did not fit, is refused too.
    if (static_cast<size_t>(n) >= capacity || (message.msg_flags & MSG_TRUNC) ||
        message.msg_namelen < sizeof from || from.sin_family != AF_INET)
        return 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
            c->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            // destination and interfaceIndex are written only here; on a 0 or -1 return they keep
            // what the caller had in them.
            destination = ntohl(info.ipi_addr.s_addr);
            if (interfaceIndex != nullptr)
                *interfaceIndex = info.ipi_ifindex;
            return n;
        }
    }
    return 0;
}

bool SendFrom(int fd, uint32_t source, const sockaddr_in& to, const Datagram& bytes) {
    iovec part{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst picks the source address; ipi_ifindex stays 0, so the route still chooses the
    // outgoing interface.
    info.ipi_spec_dst.s_addr = htonl(source);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    // A partial send counts as a failure.
    return ::sendmsg(fd, &message, 0) == ssize_t(bytes.size());
}

} // namespace nelumo::agent
