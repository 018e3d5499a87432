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

bool NonBlocking(const UdpSocket& socket) {
    return (::fcntl(socket.Handle(), F_GETFL) & O_NONBLOCK) != 0;
}

// The transfer socket waits a moment for the acknowledgement of a block; every other read
// and every send of every socket returns at once.
TEST(UdpSocket, ReceiveWithinWaitsOnlyAsLongAsAllowed) {
    UdpSocket receiver;
    UdpSocket sender;
    ASSERT_TRUE(receiver.Open() && receiver.Bind(0) && sender.Open() && sender.Bind(0));
    EXPECT_TRUE(NonBlocking(receiver));

    // No limit, or a zero one that would mean waiting for ever, is refused.
    EXPECT_FALSE(receiver.AllowWaiting(0));
    EXPECT_FALSE(receiver.AllowWaiting(-5));
    EXPECT_TRUE(NonBlocking(receiver));

    ASSERT_TRUE(receiver.AllowWaiting(1));
    const uint8_t ack[] = {0, 4, 0, 7};
    ASSERT_TRUE(sender.SendTo(kLoopback, LocalPort(receiver), ack, sizeof ack));
    ReceivedDatagram datagram;
    ASSERT_TRUE(receiver.ReceiveWithin(datagram));
    EXPECT_EQ(datagram.length, 4);
    EXPECT_EQ(datagram.bytes[3], 7);
    EXPECT_EQ(datagram.sender, kLoopback);
    EXPECT_EQ(datagram.senderPort, LocalPort(sender));

    // Nothing comes: both reads give up, the waiting one after its wait.
    EXPECT_FALSE(receiver.ReceiveWithin(datagram));
    EXPECT_FALSE(receiver.Receive(datagram));
}

} // namespace
} // namespace nelumo
