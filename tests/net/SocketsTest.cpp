/*
 * Checks Sockets on its own: the order and ports of socket creation, which failing step raises
 * which error box, whether the group socket reports ready, and that closing happens once per
 * socket.
 */
#include "net/Sockets.h"

#include "net/NetFixture.h"
#include "support/FakeSocket.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::FakeSocket;

TEST(Sockets, CreationOrderPortsAndFailureMessages) {
    struct Case {
        const char* failing;
        const char* message; // nullptr: no box
        bool groupReady;
    } cases[] = {
        {"", nullptr, true},
        {"bind 23056", "Bind socket error", true},
        {"bind 23062", "Bind socket error", false},
        {"join 239.255.100.200", "Please check your network connection.\nUtility will close.",
         false},
        {"bind 23057", "Bind socket error", true},
    };
    // Each case builds its own fixture and shared record, so boxes and log start empty and only
    // the named step fails.
    for (const Case& c : cases) {
        test::ListsFixture f;
        FakeSocket::Shared shared;
        shared.failures = {c.failing};
        Sockets sockets([&] { return std::make_unique<FakeSocket>(shared); }, f.boxes, f.settings,
                        f.timers);
        sockets.CreateBroadcastSocket();
        // A failed broadcast or unicast bind leaves the group ready; a failed group bind or join
        // does not.
        EXPECT_EQ(sockets.CreateGroupSocket(), c.groupReady) << c.failing;
        sockets.CreateUnicastSocket();
        if (c.message) {
            ASSERT_EQ(f.boxes.shown.size(), 1u) << c.failing;
            EXPECT_EQ(f.boxes.shown[0].text, c.message);
            EXPECT_EQ(f.boxes.shown[0].caption, "Error");
            EXPECT_EQ(f.boxes.shown[0].icon, MessageIcon::Error);
        } else {
            EXPECT_TRUE(f.boxes.shown.empty());
            EXPECT_EQ(shared.log,
                      (std::vector<std::string>{"open", "bind 23056", "open", "bind 23062",
                                                "join 239.255.100.200", "open", "bind 23057"}));
        }
    }
}

TEST(Sockets, SocketErrorsNameTheirSocket) {
    test::ListsFixture f;
    FakeSocket::Shared shared;
    shared.failures = {"open"};
    Sockets sockets([&] { return std::make_unique<FakeSocket>(shared); }, f.boxes, f.settings,
                    f.timers);
    sockets.CreateBroadcastSocket();
    EXPECT_FALSE(sockets.CreateGroupSocket());
    sockets.CreateUnicastSocket();
    // An open failure hits all three sockets, each raising its own box; the group's text differs
    // from the other two.
    ASSERT_EQ(f.boxes.shown.size(), 3u);
    EXPECT_EQ(f.boxes.shown[0].text, "Create socket error.");
    EXPECT_EQ(f.boxes.shown[1].text, "Creat Socket error");
    EXPECT_EQ(f.boxes.shown[2].text, "Create socket error.");
    // A socket that failed stays closed: its sends fail.
    const uint8_t byte = 0;
    EXPECT_FALSE(sockets.broadcastSocket().SendTo(1, 1, &byte, 1));
}

TEST(Sockets, AreClosedOnceInOrder) {
    test::ListsFixture f;
    FakeSocket::Shared shared;
    Sockets sockets([&] { return std::make_unique<FakeSocket>(shared); }, f.boxes, f.settings,
                    f.timers);
    sockets.CreateBroadcastSocket();
    sockets.CreateGroupSocket();
    sockets.CreateUnicastSocket();
    shared.log.clear();
    sockets.CloseAll();
    // The second CloseAll logs nothing more, and a closed socket's handle is -1.
    sockets.CloseAll();
    EXPECT_EQ(shared.log, (std::vector<std::string>{"close", "close", "close"}));
    EXPECT_EQ(shared.sockets[0]->Handle(), -1);
}

} // namespace
} // namespace nelumo
