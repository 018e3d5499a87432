#include "net/ReceiveDispatcher.h"

#include "net/NetFixture.h"
#include "net/UdpSocket.h"
#include "protocol/Commands.h"
#include "support/Datagrams.h"
#include "support/FakeSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::Bytes;
using test::kTag;
using test::ReplyHeader;

constexpr uint32_t kSwitchA = 0xC633640B; // 198.51.100.11
constexpr uint32_t kSwitchB = 0xC633640C; // 198.51.100.12
const std::initializer_list<uint8_t> kMacA = {0x02, 0x00, 0x5e, 0x00, 0x00, 0x0b};
const std::initializer_list<uint8_t> kMacB = {0x02, 0x00, 0x5e, 0x00, 0x00, 0x0c};

struct DispatcherTest : ::testing::Test, test::ListsFixture {
    std::string upgradeTarget;
    int rediscovered = 0, acknowledged = 0, traps = 0;
    uint32_t trapSender = 0;
    std::vector<uint16_t> statusesHandedOn; // of the error replies
    ReceiveDispatcher dispatcher{
        settings, protocolState, lists, boxes,
        DispatchHooks{
            [this](const uint8_t*, size_t, uint32_t sender) {
                ++traps;
                trapSender = sender;
            },
            [this](std::string_view mac) { return mac == upgradeTarget; },
            [this](std::string_view mac) {
                EXPECT_EQ(mac, upgradeTarget);
                ++rediscovered;
            },
            [this](std::string_view mac) {
                EXPECT_EQ(mac, upgradeTarget);
                ++acknowledged;
            },
            [this](uint16_t status, const DeviceEntry&) { statusesHandedOn.push_back(status); }}};

    void Dispatch(const Bytes& b, uint32_t sender = kSwitchA) {
        dispatcher.DispatchDatagram(b.data.data(), b.data.size(), sender);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown)
            texts.push_back(box.text);
        return texts;
    }
};

Bytes Report(uint16_t command, std::initializer_list<uint8_t> mac, uint16_t status = 0,
             uint16_t sequence = 0) {
    Bytes b = ReplyHeader(command, kTag, mac, status, sequence);
    b.text(1, "GS-108").text(2, "core").u16(10).u16(6).u16(1);
    return b;
}

TEST_F(DispatcherTest, HeaderFiltersComeFirstAndDropSilently) {
    struct Case {
        const char* name;
        Bytes datagram;
    } cases[] = {
        {"wrong tag", ReplyHeader(2, kTag + 1, kMacA)},
        {"minor version 0", ReplyHeader(2, kTag, kMacA, 0, 0, 2, 0)},
        {"minor version 0 with an error status", ReplyHeader(2, kTag, kMacA, 2, 0, 2, 0)},
        {"wrong tag, other protocol", ReplyHeader(2, 0, kMacA, 0, 0, 1, 1)},
        {"stale sequence with an error status",
         ReplyHeader(CMD_SET_BROADCAST_REPLY, kTag, kMacA, 2, 7)},
        {"stale trigger reply", ReplyHeader(CMD_UPGRADE_TRIGGER_REPLY, kTag, kMacA, 0, 1)},
        {"short datagram", Bytes().u16(2).u16(1)},
    };
    for (const Case& c : cases) {
        Dispatch(c.datagram);
        EXPECT_EQ(discoveryList.RowCount(), 0) << c.name;
        EXPECT_TRUE(boxes.shown.empty()) << c.name;
        EXPECT_EQ(protocolState.SequenceCounter(), 0) << c.name;
    }
}

// The status field's low four bits: a box with the code's text, the reply dropped; code 0 is
// a reply taken (6, whose reply still updates its row, has a test of its own).
TEST_F(DispatcherTest, StatusCodesShowTheirMessageAndDropTheReply) {
    struct Case {
        uint16_t status;
        const char* message; // nullptr: no box, the reply taken
    } cases[] = {
        {0x0000, nullptr},
        {0xFFF0, nullptr},
        {1, "Protocol version error."},
        {2, "Password error."},
        {0x0012, "Password error."},
        {3, "Command error."},
        {4, "Parameters error"},
        {5, "Acl error"},
        {7, "Unknow error"},
        {9, "Unknow error"},
        {15, "Unknow error"},
        {0xABCF, "Unknow error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        test::ListsFixture fresh;
        DispatchHooks hooks;
        std::vector<uint16_t> handedOn;
        hooks.onStatusReply = [&handedOn](uint16_t status, const DeviceEntry& record) {
            EXPECT_STREQ(record.macText, "02005e00000b");
            handedOn.push_back(status);
        };
        ReceiveDispatcher d{fresh.settings, fresh.protocolState, fresh.lists, fresh.boxes, hooks};
        const Bytes report = Report(CMD_DISCOVER_REPLY, kMacA, c.status);
        d.DispatchDatagram(report.data.data(), report.data.size(), kSwitchA);
        // The box and the status handed on, as its code: a front end judges by the code.
        EXPECT_EQ(handedOn, c.message ? std::vector<uint16_t>{uint16_t(c.status & 0xF)}
                                      : std::vector<uint16_t>{});
        if (c.message == nullptr) {
            EXPECT_TRUE(fresh.boxes.shown.empty());
            EXPECT_EQ(fresh.discoveryList.RowCount(), 1);
            continue;
        }
        ASSERT_EQ(fresh.boxes.shown.size(), 1u);
        EXPECT_EQ(fresh.boxes.shown[0].text, c.message);
        EXPECT_EQ(fresh.boxes.shown[0].caption, "Error");
        EXPECT_EQ(fresh.boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(fresh.discoveryList.RowCount(), 0);
    }
}

TEST_F(DispatcherTest, AMatchingSequenceAdvancesTheCounterBeforeTheStatusTest) {
    Dispatch(ReplyHeader(CMD_SET_BROADCAST_REPLY, kTag, kMacA, 2, 0));
    EXPECT_EQ(protocolState.SequenceCounter(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Password error."});
    // The same reply again is now one behind the counter: nothing at all.
    Dispatch(ReplyHeader(CMD_SET_BROADCAST_REPLY, kTag, kMacA, 2, 0));
    EXPECT_EQ(protocolState.SequenceCounter(), 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // A unicast set reply is taken whatever its sequence and leaves the counter.
    Dispatch(Report(CMD_SET_UNICAST_REPLY, kMacA, 0, 0x4321));
    EXPECT_EQ(protocolState.SequenceCounter(), 1);
    EXPECT_EQ(discoveryList.RowCount(), 1);
}

TEST_F(DispatcherTest, BareAndNotConfigurableRepliesAreRecordedWithoutAttributes) {
    Dispatch(ReplyHeader(CMD_DISCOVER_REPLY, kTag, kMacA, 0, 0, 1, 1));
    Dispatch(ReplyHeader(CMD_NOT_CONFIGURABLE, kTag, kMacB), kSwitchB);
    ASSERT_EQ(discoveryList.RowCount(), 2);
    EXPECT_EQ(discoveryList.Cells(0),
              (std::vector<std::string>{"02005e00000b", "198.51.100.11", "1.001.003", "", "", "",
                                        "", "", "", "", ""}));
    EXPECT_EQ(tables.discoveryTable[0].firmwareState, 0);
    EXPECT_EQ(discoveryList.Text(1, 0), "02005e00000c");
    EXPECT_EQ(tables.discoveryTable[1].firmwareState, 100);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DispatcherTest, ReportsFillTheDiscoveryList) {
    Dispatch(Report(CMD_DISCOVER_REPLY, kMacA));
    ASSERT_EQ(discoveryList.RowCount(), 1);
    EXPECT_EQ(discoveryList.Text(0, 1), "198.51.100.11");
    EXPECT_EQ(discoveryList.Text(0, 2), "2.001.003");
    EXPECT_EQ(discoveryList.Text(0, 3), "GS-108");
    EXPECT_EQ(discoveryList.Text(0, 5), "enable");
    EXPECT_EQ(tables.discoveryTable[0].lastCommand, CMD_DISCOVER_REPLY);
}

TEST_F(DispatcherTest, DhcpRefreshFailureUpdatesTheTablesFromItsOwnDatagram) {
    Dispatch(Report(CMD_DISCOVER_REPLY, kMacA));
    // The box shows from the window's event loop; while it is open another switch's datagram
    // arrives and is dispatched.
    boxes.hold = true;
    boxes.whileOpen = [this](const Notice&) {
        boxes.whileOpen = nullptr;
        Dispatch(Report(CMD_DISCOVER_REPLY, kMacB), kSwitchB);
    };
    Bytes failed = ReplyHeader(CMD_SET_UNICAST_REPLY, kTag, kMacA, STATUS_DHCP_REFRESH);
    failed.text(2, "after refresh");
    Dispatch(failed);
    boxes.CloseAll();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Dhcp refresh fail"});
    ASSERT_EQ(discoveryList.RowCount(), 2);
    EXPECT_EQ(discoveryList.Text(0, 4), "after refresh");
    EXPECT_EQ(discoveryList.Text(0, 5), ""); // the unreported DHCP state overwrites
    EXPECT_EQ(discoveryList.Text(1, 4), "core");
    // A reply refused by its status names no command in the slot it updates.
    EXPECT_EQ(tables.discoveryTable[0].lastCommand, 0);
    EXPECT_EQ(tables.discoveryTable[1].lastCommand, CMD_DISCOVER_REPLY);
}

TEST_F(DispatcherTest, AFloodOfErrorRepliesOpensOneBoxAtATime) {
    // Every box that opens lets further datagrams in, as a modal box does; the sender
    // keeps sending error replies, the same and new ones, from many switches.
    int depth = 0, deepest = 0, sent = 0;
    size_t mostWaiting = 0;
    const uint16_t statuses[] = {2, 3, 2, 4, STATUS_DHCP_REFRESH, 2, 3, STATUS_DHCP_REFRESH};
    boxes.hold = true;
    boxes.whileOpen = [&](const Notice&) {
        deepest = std::max(deepest, ++depth);
        mostWaiting = std::max(mostWaiting, boxes.WaitingCount());
        for (int i = 0; i < 40 && sent < 3000; ++i, ++sent) {
            const auto low = uint8_t(sent);
            const auto high = uint8_t(sent >> 8);
            Bytes reply = ReplyHeader(CMD_SET_UNICAST_REPLY, kTag, {2, 0, 0x5e, 1, high, low},
                                      statuses[size_t(sent) % std::size(statuses)]);
            reply.text(2, "flood");
            Dispatch(reply, 0xC6336400u + uint32_t(sent % 200));
        }
        --depth;
    };
    Dispatch(ReplyHeader(CMD_DISCOVER_REPLY, kTag, kMacA, 2));
    boxes.CloseAll();
    EXPECT_EQ(sent, 3000);
    EXPECT_EQ(deepest, 1);
    // What waits is one box per distinct message, whatever the number of datagrams.
    EXPECT_LE(mostWaiting, 5u);
    EXPECT_EQ(boxes.WaitingCount(), 0u);
    // Each distinct message was shown, never two boxes one inside the other.
    std::vector<std::string> texts = BoxTexts();
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Add fail, out of 256 devices", "Command error.",
                                               "Dhcp refresh fail", "Parameters error",
                                               "Password error."}));
    // Every refused DHCP refresh still updated its switch's row, up to a full list.
    EXPECT_EQ(discoveryList.RowCount(), kMaxDevices);
}

TEST_F(DispatcherTest, UpgradeTargetReplies) {
    upgradeTarget = "02005e00000b";
    Dispatch(Report(CMD_UPGRADE_TRIGGER_REPLY, kMacA));
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(discoveryList.RowCount(), 0);
    EXPECT_EQ(protocolState.SequenceCounter(), 1);
    // From another switch a trigger reply is a device report.
    Dispatch(Report(CMD_UPGRADE_TRIGGER_REPLY, kMacB, 0, 1), kSwitchB);
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(discoveryList.RowCount(), 1);
    // Rediscovery is flagged before the status test and the row still refreshes.
    Dispatch(Report(CMD_DISCOVER_REPLY, kMacA));
    EXPECT_EQ(rediscovered, 1);
    EXPECT_EQ(discoveryList.RowCount(), 2);
    Dispatch(Report(CMD_DISCOVER_REPLY, kMacA, 3));
    EXPECT_EQ(rediscovered, 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Command error."});
}

TEST_F(DispatcherTest, TrapsGoToTheTrapHandlerOnly) {
    Dispatch(Report(CMD_TRAP, kMacA), kSwitchB);
    EXPECT_EQ(traps, 1);
    EXPECT_EQ(trapSender, kSwitchB);
    EXPECT_EQ(discoveryList.RowCount(), 0);
    ReceiveDispatcher unhooked(settings, protocolState, lists, boxes);
    Bytes trap = Report(CMD_TRAP, kMacA);
    unhooked.DispatchDatagram(trap.data.data(), trap.data.size(), kSwitchA);
    EXPECT_EQ(discoveryList.RowCount(), 0);
}

TEST_F(DispatcherTest, AttributesEndAtTheDatagramsEnd) {
    // The length of the last item claims more than the datagram holds.
    Bytes b = ReplyHeader(CMD_DISCOVER_REPLY, kTag, kMacA);
    b.text(2, "core").u16(3).u16(200).raw({'x', 'y'});
    Dispatch(b);
    ASSERT_EQ(discoveryList.RowCount(), 1);
    EXPECT_EQ(discoveryList.Text(0, 4), "core");
    EXPECT_EQ(discoveryList.Text(0, 6), "");
}

TEST_F(DispatcherTest, EveryDatagramIsDispatchedOnceFromTheSocketItArrivedOn) {
    test::FakeSocket::Shared shared;
    test::FakeSocket broadcast(shared), group(shared);
    auto queue = [](test::FakeSocket& socket, const Bytes& b, uint32_t sender) {
        ReceivedDatagram d;
        std::memcpy(d.bytes, b.data.data(), b.data.size());
        d.length = int(b.data.size());
        d.sender = sender;
        socket.incoming.push_back(d);
    };
    // Both sockets hold a datagram when the window learns of one of them.
    queue(broadcast, Report(CMD_DISCOVER_REPLY, kMacA), kSwitchA);
    queue(broadcast, Report(CMD_DISCOVER_REPLY, kMacB), kSwitchB);
    queue(group, Report(CMD_DISCOVER_REPLY, kMacA), kSwitchA);
    dispatcher.ReadAndDispatch(broadcast);
    EXPECT_EQ(discoveryList.RowCount(), 2);
    EXPECT_TRUE(broadcast.incoming.empty());
    EXPECT_EQ(group.incoming.size(), 1u);
    dispatcher.ReadAndDispatch(group);
    EXPECT_EQ(discoveryList.RowCount(), 2); // the same switch again: one row
    EXPECT_TRUE(group.incoming.empty());
}

// Loopback only: the datagram never leaves the machine.
TEST(UdpSocket, ALongDatagramIsCutToTheReceiveBuffer) {
    UdpSocket receiver;
    ASSERT_TRUE(receiver.Open());
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver.Handle(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    ::getsockname(receiver.Handle(), reinterpret_cast<sockaddr*>(&local), &length);

    UdpSocket sender;
    ASSERT_TRUE(sender.Open());
    std::vector<uint8_t> big(2000, 0xAB);
    ASSERT_TRUE(sender.SendTo(INADDR_LOOPBACK, ntohs(local.sin_port), big.data(), big.size()));
    ReceivedDatagram datagram;
    for (int tries = 0; tries < 1000 && !receiver.Receive(datagram); ++tries)
        ::usleep(1000);
    EXPECT_EQ(datagram.length, 1500);
    EXPECT_EQ(datagram.sender, uint32_t(INADDR_LOOPBACK));
}

} // namespace
} // namespace nelumo
