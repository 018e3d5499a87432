#include "monitoring/Liveness.h"

#include "MonitoringFixture.h"
#include "monitoring/PollThread.h"
#include "protocol/Commands.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::Boxes;
using test::Host;

class LivenessTest : public ::testing::Test, public test::MonitoringFixture {
protected:
    Liveness liveness{tables, lists, sockets, settings, log, boxes};
    PollThread poll{tables, socket, settings, boxes};

    void TickAt(int second) {
        clock.now.second = second;
        liveness.OnTick();
    }

    // A reply from a switch, as the dispatcher hands it over.
    void Reply(uint32_t address, std::string_view mac) {
        char ipText[kDottedTextSize];
        FormatIpText(address, ipText);
        DeviceEntry record = test::AnsweredSwitch(mac, ipText);
        lists.OnDeviceReport(record);
    }
};

TEST_F(LivenessTest, AnEmptyListDoesNothing) {
    liveness.OnTick();
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(LivenessTest, AHandAddedSwitchThatNeverAnswers) {
    const int slot = AddByHand(Host(10, 0, 0, 7));
    poll.PollCycle();
    EXPECT_EQ(Entry(slot).unansweredCount, 1);
    socket.sent.clear();

    TickAt(14); // resend: 2
    EXPECT_EQ(Entry(slot).unansweredCount, 2);
    ASSERT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(socket.sent[0].address, Host(10, 0, 0, 7));
    EXPECT_EQ(socket.sent[0].port, settings.agentPort);
    EXPECT_EQ(socket.sent[0].bytes.size(), kHeaderSize);
    TickAt(19); // resend: 3
    EXPECT_EQ(Entry(slot).unansweredCount, 3);
    EXPECT_EQ(socket.sent.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(monitorList.Image(RowOf("10.0.0.7")), -1);

    TickAt(24);                        // the third tick after the poll: not alive
    EXPECT_EQ(socket.sent.size(), 2u); // no resend
    EXPECT_EQ(LogText(), "07/04/2006 18:05:24 10.0.0.7 Not alive \r\n");
    EXPECT_EQ(Entry(slot).rowState, 2);
    EXPECT_EQ(Entry(slot).statusIcon, 1);
    ASSERT_EQ(monitorList.RowCount(), 1);
    EXPECT_EQ(monitorList.Image(0), 1);
    EXPECT_EQ(monitorList.Text(0, kMonitorIpColumn), "10.0.0.7");

    TickAt(29); // and again at every tick while it stays silent
    EXPECT_EQ(LogText(), "07/04/2006 18:05:24 10.0.0.7 Not alive \r\n"
                         "07/04/2006 18:05:29 10.0.0.7 Not alive \r\n");
    EXPECT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(monitorList.RowCount(), 1);
    EXPECT_TRUE(boxes.shown.empty());

    // The poll thread keeps polling it; the ticks keep reporting it.
    poll.PollCycle();
    EXPECT_EQ(Entry(slot).unansweredCount, 4);
    TickAt(34);
    EXPECT_EQ(socket.sent.size(), 3u);
}

// A log that runs unattended gets one line when a switch goes down and one when it is back,
// not a line at every tick; another switch going down meanwhile still gets its own line.
TEST_F(LivenessTest, AtChangeASwitchIsLoggedWhenItGoesDownAndWhenItComesBack) {
    Liveness changes{tables, lists, sockets, settings, log, boxes, NotAliveLines::AtChange};
    const int slot = AddByHand(Host(10, 0, 0, 7));
    poll.PollCycle();
    clock.now.second = 14;
    changes.OnTick();
    clock.now.second = 19;
    changes.OnTick();
    for (const int second : {24, 29, 34, 39}) {
        clock.now.second = second;
        changes.OnTick();
        poll.PollCycle();
    }
    EXPECT_EQ(LogText(), "07/04/2006 18:05:24 10.0.0.7 Not alive \r\n");
    EXPECT_EQ(Entry(slot).rowState, 2);
    EXPECT_EQ(monitorList.Image(0), 1);

    Reply(Host(10, 0, 0, 7), "00c0ff000007");
    clock.now.second = 44;
    changes.OnTick();
    clock.now.second = 49;
    changes.OnTick();
    EXPECT_EQ(LogText(), "07/04/2006 18:05:24 10.0.0.7 Not alive \r\n"
                         "07/04/2006 18:05:44 10.0.0.7 Alive again \r\n");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LivenessTest, ASwitchThatAnsweredGetsOneCycleOfGrace) {
    const int slot = Load(Host(10, 0, 0, 8), -1, "00c0ff000008");
    poll.PollCycle(); // clears answered without counting
    EXPECT_EQ(Entry(slot).answered, 0);
    EXPECT_EQ(Entry(slot).unansweredCount, 0);
    TickAt(10); // count 0: nothing
    TickAt(15);
    EXPECT_EQ(socket.sent.size(), 1u);
    poll.PollCycle(); // 1
    TickAt(20);       // 2
    TickAt(25);       // 3
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    TickAt(30); // the third tick after that cycle
    EXPECT_EQ(LogText(), "07/04/2006 18:05:30 10.0.0.8 Not alive \r\n");
    EXPECT_EQ(socket.sent.size(), 4u);
}

TEST_F(LivenessTest, ASwitchComingBackLosesItsIconAndWritesNoLine) {
    const int slot = AddByHand(Host(10, 0, 0, 7));
    poll.PollCycle();
    TickAt(10);
    TickAt(15);
    TickAt(20);
    ASSERT_EQ(Entry(slot).statusIcon, 1);
    const std::string before = LogText();

    Reply(Host(10, 0, 0, 7), "00c0ff000007");
    EXPECT_EQ(Entry(slot).rowState, 1);
    EXPECT_EQ(Entry(slot).statusIcon, -1);
    EXPECT_EQ(Entry(slot).answered, 1);
    EXPECT_EQ(monitorList.Image(RowOf("10.0.0.7")), -1);
    TickAt(25);
    TickAt(30);
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Entry(slot).statusIcon, -1);
}

TEST_F(LivenessTest, TwoSwitchesDeclaredInOneTickShareOneTimestamp) {
    // A clock that moves on by one second each time it is read.
    class SteppingClock : public Clock {
    public:
        LocalTime Now() const override {
            LocalTime t{2006, 7, 4, 18, 5, 0};
            t.second = reads++;
            return t;
        }
        mutable int reads = 0;
    } stepping;
    EventLog steppingLog(folder.path(), boxes, stepping);
    Liveness tick(tables, lists, sockets, settings, steppingLog, boxes);
    AddByHand(Host(10, 0, 0, 9));
    AddByHand(Host(10, 0, 0, 3));
    poll.PollCycle();
    tick.OnTick();
    tick.OnTick();
    tick.OnTick(); // the third reading of the clock: second 2
    EXPECT_EQ(LogText(), "07/04/2006 18:05:02 10.0.0.9 Not alive \r\n"
                         "07/04/2006 18:05:02 10.0.0.3 Not alive \r\n");
    EXPECT_EQ(stepping.reads, 3);
}

TEST_F(LivenessTest, ASwitchShowingTheNotAliveIconIsNotResent) {
    // Loaded from the file with the icon: its counts rise only with the polls.
    const int slot = Load(Host(10, 0, 0, 8), 1);
    poll.PollCycle();
    poll.PollCycle();
    EXPECT_EQ(Entry(slot).unansweredCount, 1);
    socket.sent.clear();
    TickAt(10);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(Entry(slot).unansweredCount, 1);
    poll.PollCycle();
    poll.PollCycle();
    TickAt(15); // 3: not alive all the same
    EXPECT_EQ(LogText(), "07/04/2006 18:05:15 10.0.0.8 Not alive \r\n");
}

TEST_F(LivenessTest, AFailedResendShowsItsBoxAndTheTickGoesOn) {
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    poll.PollCycle();
    socketShared.failures.push_back("send " + std::to_string(settings.agentPort));
    liveness.OnTick();
    EXPECT_EQ(Boxes(boxes), (std::vector<std::string>{"Warning|warning|Resend failed.",
                                                      "Warning|warning|Resend failed."}));
    EXPECT_EQ(Entry(0).unansweredCount, 2);
    EXPECT_EQ(Entry(1).unansweredCount, 2);
}

TEST_F(LivenessTest, TheTickEndsAtTheFirstSlotWithoutAddressText) {
    AddByHand(Host(10, 0, 0, 7));
    // A record without an address (as a file may hold one), and a silent switch behind it.
    SwitchRecord empty{};
    empty.headerTag = test::kTag;
    lists.AppendMonitor(empty);
    SwitchRecord beyond{};
    SetIpText(beyond.ipText, Host(10, 0, 0, 9));
    beyond.ipAddress = Host(10, 0, 0, 9);
    beyond.unansweredCount = 5;
    lists.AppendMonitor(beyond);
    poll.PollCycle();
    liveness.OnTick();
    EXPECT_EQ(socket.sent.size(), 2u); // the poll and one resend, both to slot 0
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(Entry(2).unansweredCount, 5);
}

TEST_F(LivenessTest, NothingIsHeldWhileTheRowOrTheLogIsBusyOrANoticeIsPosted) {
    // The log cannot be written: its failure is told during the tick.
    EventLog missing(folder.file("no-such-folder"), boxes, clock);
    Liveness tick(tables, lists, sockets, settings, missing, boxes);
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    {
        const std::lock_guard lock(tables.monitorLock);
        tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.unansweredCount = 3; });
        tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.unansweredCount = 1; });
    }
    socketShared.failures.push_back("send " + std::to_string(settings.agentPort));
    int freeWhileOpen = 0;
    boxes.whileOpen = [&](const Notice&) {
        if (tables.monitorLock.try_lock()) {
            ++freeWhileOpen;
            tables.monitorLock.unlock();
        }
    };
    tick.OnTick();
    EXPECT_EQ(Boxes(boxes), (std::vector<std::string>{"Error|error|Syslog.log does not exist.",
                                                      "Warning|warning|Resend failed."}));
    EXPECT_EQ(freeWhileOpen, 2);
    // The failed log line does not keep the switch from being declared not alive.
    EXPECT_EQ(Entry(0).statusIcon, 1);
    EXPECT_EQ(Entry(0).rowState, 2);
    EXPECT_EQ(monitorList.Image(RowOf("10.0.0.7")), 1);
}

} // namespace
} // namespace nelumo
