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

// When the receive buffer overflows, the datagrams read afterwards say how many the kernel
// dropped at the socket so far; until then they say none.
TEST(UdpSocket, ADatagramTellsHowManyTheSocketDroppedForWantOfRoom) {
    UdpSocket receiver;
    UdpSocket sender;
    ASSERT_TRUE(receiver.Open() && receiver.Bind(0) && sender.Open() && sender.Bind(0));
    const int small = 1; // the kernel takes its smallest buffer
    ASSERT_EQ(::setsockopt(receiver.Handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    const uint8_t payload[1000] = {};
    constexpr int kSent = 200;
    for (int i = 0; i < kSent; ++i) {
        ASSERT_TRUE(sender.SendTo(kLoopback, LocalPort(receiver), payload, sizeof payload));
    }
    ReceivedDatagram datagram;
    int received = 0;
    for (; receiver.Receive(datagram); ++received) {
        EXPECT_EQ(datagram.socketDrops, 0u); // queued before the first drop
    }
    ASSERT_GT(received, 0);
    ASSERT_LT(received, kSent);

    ASSERT_TRUE(sender.SendTo(kLoopback, LocalPort(receiver), payload, sizeof payload));
    bool got = false;
    for (int i = 0; i < 1000 && !got; ++i) {
        got = receiver.Receive(datagram);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(datagram.socketDrops, uint32_t(kSent - received));
}

} // namespace
} // namespace nelumo
