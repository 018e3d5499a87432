// Liveness and traps with the real main window against simulated switches in the test LAN.
#include "LabFixture.h"
#include "TrapPicture.h"

#include "monitoring/qt/Trap_Info.h"
#include "protocol/Commands.h"
#include "support/Datagrams.h"

#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>

namespace nelumo {
namespace {

constexpr uint32_t kSwitchA = 0xC633640B; // 198.51.100.11, answers
constexpr uint32_t kNobody = 0xC6336463;  // 198.51.100.99, no switch there

struct LabMonitor : test::LabWindow {
    void SetUp() override {
        LabWindow::SetUp();
        if (!dialog)
            return;
        dialog->livenessTimer()->stop(); // the test ticks by hand
        // The poll thread's first cycle, sent at start-up, is over before switches are added.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return dialog->station().pollThread()->CompletedCycles() >= 1; }));
    }
    void Tick() { dialog->station().liveness().OnTick(); }
    // Switch A in the Monitor List, silent, and declared not alive at the third tick after a
    // discovery that it did not answer.
    void SilenceTillNotAlive() {
        AddByHand(kSwitchA);
        ASSERT_EQ(Control({"silent", "198.51.100.11"}).rfind("ok", 0), 0u);
        Discover();
        Settle([&] { return dialog->discoveryList().RowCount() >= 1; });
        Tick();
        Tick();
        Tick();
        ASSERT_EQ(Image(0), 1);
    }
    int Image(int row) { return dialog->monitorList().Image(row); }
};

TEST_F(LabMonitor, ASilentSwitchIsNotAliveAtTheThirdTickAfterItsRequest) {
    AddByHand(kNobody);
    ASSERT_EQ(dialog->monitorList().RowCount(), 1);
    // A discovery counts like a poll for every monitored switch.
    Discover();
    Settle([&] { return dialog->discoveryList().RowCount() >= 2; });
    EXPECT_EQ(dialog->station().tables().monitorTable[0].unansweredCount, 1);
    Tick();
    Tick();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Image(0), -1);
    Tick();
    const std::string line = "07/04/2006 18:05:09 198.51.100.99 Not alive \r\n";
    EXPECT_EQ(Log(), line);
    EXPECT_EQ(Image(0), 1);
    Tick();
    EXPECT_EQ(Log(), line + line);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LabMonitor, ASwitchThatAnswersAgainIsAliveWithoutALogLine) {
    SilenceTillNotAlive();
    const std::string notAlive = Log();
    EXPECT_EQ(notAlive, "07/04/2006 18:05:09 198.51.100.11 Not alive \r\n");
    ASSERT_EQ(Control({"answer", "198.51.100.11"}).rfind("ok", 0), 0u);
    Discover();
    ASSERT_TRUE(Settle([&] { return Image(0) == -1; }));
    EXPECT_EQ(dialog->monitorList().Text(0, 5), "edge-a");
    EXPECT_EQ(dialog->station().tables().monitorTable[0].rowState, 1);
    Tick();
    EXPECT_EQ(Log(), notAlive);
}

TEST_F(LabMonitor, TrapsOfMonitoredSwitchesAreLoggedAndStored) {
    AddByHand(kSwitchA);
    ASSERT_EQ(Control({"trap", "198.51.100.12", "port", "2", "up"}).rfind("ok", 0), 0u);
    ASSERT_EQ(Control({"trap", "198.51.100.11", "port", "1", "down"}).rfind("ok", 0), 0u);
    ASSERT_TRUE(Settle([&] { return dialog->station().trapStore().trapCount >= 1; }));
    EXPECT_EQ(dialog->station().trapStore().trapCount, 1);
    EXPECT_EQ(Log(), "07/04/2006 18:05:09 198.51.100.11 Trap :port 1 down\r\n");
    EXPECT_EQ(test::TrapPicture(*dialog), 131);
    EXPECT_EQ(FieldText(dialog->station().trapStore().trapTable[0].eventText), "port 1 down");
}

// Traps are not authenticated: any host on the segment can send one, with any text. Its text
// stays one line of the log, its control bytes shown, and no line of its own is forged.
TEST_F(LabMonitor, AHostileTrapTextCannotForgeLogLines) {
    AddByHand(kSwitchA);
    const std::string forged =
        "up\r\n12/13/2026 09:00:00 198.51.100.99 Not alive \r\n\x1b]0;owned\x07\x1b[2J";
    // A host of the lab sends it from the switch's address, as the switch would.
    UdpSocket host;
    ASSERT_TRUE(host.Open());
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(kSwitchA);
    ASSERT_EQ(::bind(host.Handle(), reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    test::Bytes trap = test::ReplyHeader(CMD_TRAP, dialog->station().settings().headerTag,
                                         {0x02, 0x00, 0x5e, 0x00, 0x00, 0x0b});
    trap.u32(kSwitchA);
    trap.data.insert(trap.data.end(), forged.begin(), forged.end());
    ASSERT_TRUE(host.SendTo(test::Ip("198.51.100.1"), dialog->station().settings().groupPort,
                            trap.data.data(), trap.data.size()));
    ASSERT_TRUE(Settle([&] { return dialog->station().trapStore().trapCount >= 1; }));
    EXPECT_EQ(Log(), "07/04/2006 18:05:09 198.51.100.11 Trap :up\\x0d\\x0a12/13/2026 09:00:00 "
                     "198.51.100.99 Not alive \\x0d\\x0a\\x1b]0;owned\\x07\\x1b[2J\r\n");
    EXPECT_TRUE(boxes.shown.empty());
}

// A switch sends its traps from its own address: a trap that names a silent switch but comes
// from another host neither revives it nor is stored or logged.
TEST_F(LabMonitor, ATrapFromAnotherHostDoesNotReviveASilentSwitch) {
    SilenceTillNotAlive();
    const std::string notAlive = Log();
    const long read = datagramsRead;
    ASSERT_EQ(
        Control({"trap-about", "198.51.100.12", "198.51.100.11", "link", "up"}).rfind("ok", 0), 0u);
    ASSERT_TRUE(Settle([&] { return datagramsRead > read; }));
    EXPECT_EQ(Image(0), 1);
    EXPECT_EQ(dialog->station().tables().monitorTable[0].rowState, 2);
    EXPECT_EQ(dialog->station().trapStore().trapCount, 0);
    EXPECT_EQ(test::TrapPicture(*dialog), 130);
    Tick();
    EXPECT_EQ(Log(), notAlive + notAlive);
}

TEST_F(LabMonitor, The1500thTrapDropsTheOldest) {
    AddByHand(kSwitchA);
    const std::string storm = Control({"storm", "1500", "1"});
    ASSERT_EQ(storm, "ok 1500");
    ASSERT_TRUE(Settle([&] { return dialog->station().trapStore().trapCount >= 1500; }, 30000));
    EXPECT_EQ(dialog->station().trapStore().trapCount, 1500);
    dialog->station().trapStore().OnViewTrap();
    CTrap_Info window(dialog.get(), dialog->station().trapStore(), {});
    ASSERT_EQ(window.list().RowCount(), 1499);
    EXPECT_EQ(window.list().Text(0, 3), "storm 2");
    EXPECT_EQ(window.list().Text(1498, 3), "storm 1500");
}

} // namespace
} // namespace nelumo
