/*
 * Captures the IGMP messages to one group through a packet socket bound to one interface. Start
 * clears the capture and opens the socket; the agent's loop polls fd() and calls Receive, which
 * parses up to 64 packets per call, stamps each match with monotonic milliseconds and records it.
 * Stop closes the socket but keeps the reports, so they can still be formatted.
 */
#include "IgmpListener.h"

#include "AgentSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo::agent {

namespace {

constexpr const char* kLooseEnd = "nelumo0x";
// Packets read per wake-up, so that the other sockets keep their turn.
constexpr int kReadsPerWake = 64;

} // namespace

IgmpListener::~IgmpListener() {
    Stop();
}

bool IgmpListener::Start(std::string& error) {
    // Stopping first keeps a restart from leaking the previous descriptor; the capture is cleared
    // before any failure, so a failed Start leaves an empty, stopped capture.
    Stop();
    capture_ = {};
    // if_nametoindex returns 0 with errno set when there is no such interface.
    const unsigned index = if_nametoindex(kLooseEnd);
    if (index == 0) {
        error = std::string("no interface ") + kLooseEnd + ": " + std::strerror(errno);
        return false;
    }
    // A datagram packet socket hands over each IPv4 packet from its IP header on.
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (fd < 0) {
        error = std::string("packet socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_IP);
    local.sll_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = std::string("bind to ") + kLooseEnd + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    capture_.running = true;
    return true;
}

void IgmpListener::Stop() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    capture_.running = false;
}

void IgmpListener::Receive() {
    for (int reads = 0; fd_ >= 0 && reads < kReadsPerWake; ++reads) {
        uint8_t packet[2048];
        // The socket is non-blocking, so the first failure, such as EAGAIN on an empty queue, ends
        // this wake. A packet longer than 2048 bytes arrives cut short, so its IP total length
        // exceeds n and ReadIgmpPacket rejects it.
        const ssize_t n = ::recv(fd_, packet, sizeof packet, 0);
        if (n < 0)
            return;
        IgmpReport report;
        if (ReadIgmpPacket(packet, static_cast<size_t>(n), group_, report)) {
            report.atMs = MonotonicMs();
            RecordIgmp(capture_, std::move(report));
        }
    }
}

} // namespace nelumo::agent
