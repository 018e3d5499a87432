/*
 * Checks how local interfaces are picked for outgoing requests and how Sockets uses them on a
 * multi-homed machine. InterfacesFor keeps only usable interfaces that have the needed capability,
 * once per index, and InterfaceForSubnet finds the one sharing a subnet with an address. The
 * MultiHomed fixture feeds Sockets a replaceable interface list. That lets the tests see
 * memberships and sends made per interface index, and the list read again on rejoin.
 */
#include "net/LocalInterfaces.h"
#include "net/Sockets.h"

#include "net/NetFixture.h"
#include "support/FakeSocket.h"
#include "support/Switches.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::FakeSocket;
using test::Ip;

LocalInterface Interface(const char* name, int index, const char* address, bool up = true,
                         bool loopback = false, bool broadcast = true, bool multicast = true) {
    return LocalInterface{name, index,    Ip(address), Ip("255.255.255.0"),
                          up,   loopback, broadcast,   multicast};
}

std::vector<std::string> Names(const std::vector<LocalInterface>& interfaces) {
    std::vector<std::string> names;
    for (const LocalInterface& entry : interfaces)
        names.push_back(entry.name);
    return names;
}

TEST(LocalInterfaces, RequestsToEverySwitchLeaveByEachInterfaceThatCanCarryThem) {
    const std::vector<LocalInterface> all = {
        Interface("lo", 1, "127.0.0.1", true, true),
        Interface("wired", 2, "198.51.100.1"),
        Interface("wired", 2, "198.51.100.9"), // a second address: still one interface
        Interface("down", 3, "203.0.113.1", false),
        Interface("tunnel", 4, "10.8.0.2", true, false, false, false),
        Interface("nobroadcast", 5, "10.9.0.2", true, false, false, true),
        Interface("nomulticast", 6, "10.10.0.2", true, false, true, false),
        Interface("noaddress", 7, "0.0.0.0"),
    };
    EXPECT_EQ(Names(InterfacesFor(Reach::Broadcast, all)),
              (std::vector<std::string>{"wired", "nomulticast"}));
    EXPECT_EQ(Names(InterfacesFor(Reach::Multicast, all)),
              (std::vector<std::string>{"wired", "nobroadcast"}));
    ASSERT_NE(InterfaceForSubnet(all, Ip("198.51.100.77")), nullptr);
    EXPECT_EQ(InterfaceForSubnet(all, Ip("192.0.2.7")), nullptr);
}

struct MultiHomed : ::testing::Test, test::ListsFixture {
    FakeSocket::Shared shared;
    std::vector<LocalInterface> interfaces = {Interface("wired", 2, "198.51.100.1"),
                                              Interface("lab", 5, "203.0.113.1")};
    // The enumerator copies the member list on each call and reports success, so a test can change
    // interfaces between calls.
    Sockets sockets{[this] { return std::make_unique<FakeSocket>(shared); }, boxes, settings,
                    timers,
                    [this](std::vector<LocalInterface>& out, int&) {
                        out = interfaces;
                        return true;
                    }};
    // No socket exists until a test creates one; creating the broadcast socket first gives these
    // the indices 0 and 1.
    FakeSocket& Broadcast() { return *shared.sockets[0]; }
    FakeSocket& Group() { return *shared.sockets[1]; }
};

TEST_F(MultiHomed, TheGroupIsJoinedAndEachRequestSentOnEveryInterface) {
    sockets.CreateBroadcastSocket();
    ASSERT_TRUE(sockets.CreateGroupSocket());
    EXPECT_EQ(shared.log,
              (std::vector<std::string>{"open", "bind 23056", "open", "bind 23062",
                                        "join 239.255.100.200 on 2", "join 239.255.100.200 on 5"}));
    const uint8_t request[] = {1, 2, 3};
    EXPECT_TRUE(sockets.SendBroadcast(request, sizeof request));
    EXPECT_TRUE(sockets.SendToGroup(request, sizeof request));
    // One datagram goes out per interface, tagged with the index of the interface it left by.
    ASSERT_EQ(Broadcast().sent.size(), 2u);
    EXPECT_EQ(Broadcast().sent[0].viaIndex, 2);
    EXPECT_EQ(Broadcast().sent[1].viaIndex, 5);
    ASSERT_EQ(Group().sent.size(), 2u);
    for (const FakeSocket::Sent& sent : Group().sent) {
        EXPECT_EQ(sent.address, 0xEFFF64C8u);
        EXPECT_EQ(sent.bytes, (std::vector<uint8_t>{1, 2, 3}));
    }
    // An interface that refuses the datagram is no failure while another takes it.
    shared.failures = {"send 23058 via 2"};
    EXPECT_TRUE(sockets.SendBroadcast(request, sizeof request));
    shared.failures = {"send 23058 via 2", "send 23058 via 5"};
    // Only when every interface refuses does the send fail, and even then it posts no box.
    EXPECT_FALSE(sockets.SendBroadcast(request, sizeof request));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MultiHomed, TheRejoinRenewsEveryMembershipAndReadsTheInterfacesAgain) {
    sockets.CreateGroupSocket();
    shared.log.clear();
    // The lab interface went away; a new one came up.
    interfaces = {Interface("wired", 2, "198.51.100.1"), Interface("usb", 9, "192.0.2.1")};
    int steps = 0;
    sockets.RejoinGroup([&] { ++steps; });
    timers.RunAll();
    EXPECT_EQ(steps, 1);
    // Drops use the old indices 2 and 5 and joins use the new 2 and 9, so the list is read again
    // between the two.
    EXPECT_EQ(shared.log,
              (std::vector<std::string>{"drop 239.255.100.200 on 2", "drop 239.255.100.200 on 5",
                                        "join 239.255.100.200 on 2", "join 239.255.100.200 on 9"}));
}

} // namespace
} // namespace nelumo
