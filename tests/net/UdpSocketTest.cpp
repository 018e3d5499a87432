#include "net/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace nelumo {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

uint16_t LocalPort(const UdpSocket& socket) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(socket.Handle(), reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// A read takes what waits, with its sender, and never waits itself.
TEST(UdpSocket, ReceiveTakesWhatWaitsAndReturnsAtOnce) {
    UdpSocket receiver;
    UdpSocket sender;
    ASSERT_TRUE(receiver.Open() && receiver.Bind(0) && sender.Open() && sender.Bind(0));
    EXPECT_NE(::fcntl(receiver.Handle(), F_GETFL) & O_NONBLOCK, 0);
    ReceivedDatagram datagram;
    EXPECT_FALSE(receiver.Receive(datagram));

    const uint8_t ack[] = {0, 4, 0, 7};
    ASSERT_TRUE(sender.SendTo(kLoopback, LocalPort(receiver), ack, sizeof ack));
    // Loopback delivers at once, but not within the send itself on every kernel.
    for (int i = 0; i < 1000 && !receiver.Receive(datagram); ++i) {
    }
    EXPECT_EQ(datagram.length, 4);
    EXPECT_EQ(datagram.bytes[3], 7);
    EXPECT_EQ(datagram.sender, kLoopback);
    EXPECT_EQ(datagram.senderPort, LocalPort(sender));
    EXPECT_FALSE(receiver.Receive(datagram));
}

} // namespace
} // namespace nelumo
