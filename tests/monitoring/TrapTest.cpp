/*
 * Tests how traps from switches are received, stored, logged and shown. `TrapStore::OnTrap` parses
 * the payload (address, then text). It accepts only a switch in the Monitor List that sent the
 * trap from the address the trap names. On acceptance it marks that row alive, writes a log line
 * if the line budget allows, and appends a record to a table of 1499, dropping the oldest when the
 * table is full. It also reports `TrapArrived` through the indicator callback. `TrapInfoList`
 * shows the stored records in a list view. It sorts them with a direction and column kept in the
 * store, marks the clicked trap read in the store's table, and clears everything. The dispatcher
 * reaches the store through its `onTrap` hook.
 */
#include "monitoring/TrapInfoList.h"
#include "monitoring/TrapStore.h"

#include "MonitoringFixture.h"
#include "net/ReceiveDispatcher.h"
#include "protocol/Commands.h"
#include "support/Datagrams.h"
#include "support/FakeListView.h"

#include <gtest/gtest.h>

#include <memory>

namespace nelumo {
namespace {

using test::Host;

// The payload of a trap: the address in network order, then the text bytes as given.
std::vector<uint8_t> Payload(uint32_t address, std::string_view text, bool zero = true) {
    std::vector<uint8_t> bytes{uint8_t(address >> 24), uint8_t(address >> 16),
                               uint8_t(address >> 8), uint8_t(address)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    if (zero)
        bytes.push_back(0);
    return bytes;
}

class TrapTest : public ::testing::Test, public test::MonitoringFixture {
protected:
    // Each indicator state the store reports is appended to the fixture's `indicator`, so tests
    // can check the exact sequence of `TrapArrived` and `Quiet`.
    TrapStore store{lists, log, [this](TrapIndicator shown) { indicator.push_back(shown); }};
    test::FakeListView window;
    // Declared after `store`, so it is built over a store that already exists.
    TrapInfoList info{store, window};

    // The sender is the address the trap names, which is the one case the store accepts.
    void Trap(uint32_t address, std::string_view text) {
        const std::vector<uint8_t> payload = Payload(address, text);
        store.OnTrap(payload.data(), payload.size(), address);
    }
    std::string Event(int row) const { return window.Text(row, kTrapEventColumn); }
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (int row = 0; row < window.RowCount(); ++row)
            events.push_back(Event(row));
        return events;
    }
};

TEST_F(TrapTest, ATrapFromAMonitoredSwitchIsShownLoggedAndStored) {
    const int slot = AddByHand(Host(10, 0, 0, 7));
    const std::vector<uint8_t> payload = Payload(Host(10, 0, 0, 7), "Port 3 link down");
    EXPECT_EQ(store.OnTrap(payload.data(), payload.size(), Host(10, 0, 0, 7)).outcome,
              TrapOutcome::Stored);

    EXPECT_EQ(indicator, (std::vector<TrapIndicator>{TrapIndicator::TrapArrived}));
    const SwitchRecord entry = Entry(slot);
    // An accepted trap sets the row alive: `statusIcon` -1, `rowState` 1, `answered` 1 and no
    // unanswered polls. The row count of 1 shows the row was updated in place, not added.
    EXPECT_EQ(entry.statusIcon, -1);
    EXPECT_EQ(entry.rowState, 1);
    EXPECT_EQ(entry.answered, 1);
    EXPECT_EQ(entry.unansweredCount, 0);
    EXPECT_EQ(monitorList.RowCount(), 1);
    // A log line holds the time text, the address, "Trap :", the text and CRLF.
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.7 Trap :Port 3 link down\r\n");
    EXPECT_EQ(store.trapCount, 1);
    EXPECT_STREQ(store.trapTable[0].timeText, "07/04/2006 18:05:09");
    EXPECT_STREQ(store.trapTable[0].ipText, "10.0.0.7");
    EXPECT_STREQ(store.trapTable[0].eventText, "Port 3 link down");
    // A `readMark` of 0 means unread. Marking a trap read sets it to -1.
    EXPECT_EQ(store.trapTable[0].readMark, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TrapTest, ATrapAboutAnUnmonitoredSwitchChangesNothing) {
    AddByHand(Host(10, 0, 0, 7));
    // Only in the Discovery List.
    SwitchRecord discovered{};
    discovered.ipAddress = Host(10, 0, 0, 9);
    SetIpText(discovered.ipText, Host(10, 0, 0, 9));
    SetFieldText(discovered.macText, "00c0ff000009");
    lists.AppendDiscovery(discovered);
    const SwitchRecord before = Entry(0);

    // The switch is known only from discovery, so nothing changes. The log file is not even
    // created, and the monitor entry stays byte for byte the same.
    Trap(Host(10, 0, 0, 9), "hello");
    EXPECT_TRUE(indicator.empty());
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_EQ(store.trapCount, 0);
    EXPECT_EQ(store.trapTable[0].eventText[0], 0);
    EXPECT_EQ(std::memcmp(&before, &tables.monitorTable[0], sizeof before), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TrapTest, APayloadShorterThanAnAddressIsDropped) {
    AddByHand(Host(0, 0, 0, 0) + 1); // "0.0.0.1"
    const uint8_t payload[3] = {0, 0, 0};
    // A 3-byte payload and an empty one are both shorter than the 4-byte address, so they are
    // `Malformed` and nothing is stored.
    EXPECT_EQ(store.OnTrap(payload, 3, 1).outcome, TrapOutcome::Malformed);
    EXPECT_EQ(store.OnTrap(nullptr, 0, 1).outcome, TrapOutcome::Malformed);
    EXPECT_EQ(store.trapCount, 0);
    EXPECT_TRUE(indicator.empty());
}

TEST_F(TrapTest, TheTextEndsAtTheFirstZeroByteOrAtTheEndOfTheDatagram) {
    AddByHand(Host(10, 0, 0, 7));
    // The first text stops at its zero byte, giving "ab". The second has no terminator and runs to
    // the end of the datagram. The third is a bare address, so its text is empty, yet it is still
    // stored and logged.
    std::vector<uint8_t> payload = Payload(Host(10, 0, 0, 7), std::string("ab\0cd", 5));
    store.OnTrap(payload.data(), payload.size(), Host(10, 0, 0, 7));
    payload = Payload(Host(10, 0, 0, 7), "no zero", /*zero=*/false);
    store.OnTrap(payload.data(), payload.size(), Host(10, 0, 0, 7));
    payload = Payload(Host(10, 0, 0, 7), "", /*zero=*/false);
    store.OnTrap(payload.data(), payload.size(), Host(10, 0, 0, 7));
    EXPECT_STREQ(store.trapTable[0].eventText, "ab");
    EXPECT_STREQ(store.trapTable[1].eventText, "no zero");
    EXPECT_STREQ(store.trapTable[2].eventText, "");
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.7 Trap :ab\r\n"
                         "07/04/2006 18:05:09 10.0.0.7 Trap :no zero\r\n"
                         "07/04/2006 18:05:09 10.0.0.7 Trap :\r\n");
}

TEST_F(TrapTest, ALongTextIsCutAt255InTheRecordAndInTheLog) {
    AddByHand(Host(10, 0, 0, 7));
    std::string text;
    // 300 letters cycling from a to z. Both the record and the log keep only the first 255.
    for (int i = 0; i < 300; ++i)
        text += char('a' + i % 26);
    Trap(Host(10, 0, 0, 7), text);
    EXPECT_EQ(std::string(store.trapTable[0].eventText), text.substr(0, 255));
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.7 Trap :" + text.substr(0, 255) + "\r\n");
    EXPECT_EQ(store.trapTable[0].readMark, 0); // nothing ran past the text field
}

TEST_F(TrapTest, ATrapMakesASwitchDeclaredNotAliveAliveAgain) {
    const int slot = AddByHand(Host(10, 0, 0, 7));
    // Puts the row in its not-alive state by hand: `rowState` 2, icon 1 and 4 unanswered polls.
    // One trap then resets all three.
    lists.EditMonitor(slot, [](SwitchRecord& entry) {
        entry.rowState = 2;
        entry.statusIcon = 1;
        entry.unansweredCount = 4;
    });
    ASSERT_EQ(monitorList.Image(0), 1);
    Trap(Host(10, 0, 0, 7), "back");
    EXPECT_EQ(monitorList.RowCount(), 1);
    EXPECT_EQ(monitorList.Image(0), -1);
    EXPECT_EQ(Entry(slot).rowState, 1);
    EXPECT_EQ(Entry(slot).unansweredCount, 0);
    EXPECT_EQ(LogText(), "07/04/2006 18:05:09 10.0.0.7 Trap :back\r\n");
}

// A switch sends its traps from its own address: a trap that names a monitored switch but
// comes from another host, listed or not, must not make a silent switch look alive.
TEST_F(TrapTest, ATrapFromAnotherHostThanTheSwitchItNamesChangesNothing) {
    const int slot = AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    lists.EditMonitor(slot, [](SwitchRecord& entry) {
        entry.rowState = 2;
        entry.statusIcon = 1;
        entry.unansweredCount = 4;
    });
    const SwitchRecord before = Entry(slot);
    // The senders are an unlisted host, another monitored switch and 0.0.0.0. Each gives
    // `ForeignSender`, and the receipt still carries the address the trap named.
    for (const uint32_t sender : {Host(10, 9, 9, 9), Host(10, 0, 0, 8), Host(0, 0, 0, 0)}) {
        const std::vector<uint8_t> payload = Payload(Host(10, 0, 0, 7), "link up");
        const TrapReceipt receipt = store.OnTrap(payload.data(), payload.size(), sender);
        EXPECT_EQ(receipt.outcome, TrapOutcome::ForeignSender) << sender;
        EXPECT_EQ(receipt.address, Host(10, 0, 0, 7));
    }
    EXPECT_EQ(std::memcmp(&before, &tables.monitorTable[slot], sizeof before), 0);
    EXPECT_EQ(monitorList.Image(0), 1);
    EXPECT_TRUE(indicator.empty());
    EXPECT_EQ(store.trapCount, 0);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    const std::vector<uint8_t> payload = Payload(Host(10, 0, 0, 9), "who");
    // A switch that is not monitored gives `NotMonitored` even when it sends its own trap, so the
    // two refusals are told apart.
    EXPECT_EQ(store.OnTrap(payload.data(), payload.size(), Host(10, 0, 0, 9)).outcome,
              TrapOutcome::NotMonitored);
}

// Where the log's size is bounded, a switch writes 20 trap lines in a row and then one each
// 30 s; the traps beyond are stored all the same and told in one line once it may write again.
TEST_F(TrapTest, ABudgetOfLinesBoundsTheLogButNotTheTraps) {
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    // The budget reads time only through this lambda. Moving `now` forward by `kTrapLineRefill`
    // frees one more line without waiting.
    TrapLineBudget::Clock::time_point now{};
    store.LimitLogLines(TrapLineBudget(kTrapLineBurst, kTrapLineRefill, [&now] { return now; }));
    // Counts the places where `kind` occurs in the whole log text.
    const auto lines = [this](std::string_view kind) {
        const std::string text = LogText();
        size_t count = 0;
        for (size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1))
            ++count;
        return count;
    };
    for (int n = 1; n <= 25; ++n)
        Trap(Host(10, 0, 0, 7), "T" + std::to_string(n));
    Trap(Host(10, 0, 0, 8), "other");
    EXPECT_EQ(store.trapCount, 26);
    EXPECT_EQ(lines("10.0.0.7 Trap :"), 20u);
    EXPECT_EQ(lines("10.0.0.8 Trap :other"), 1u);

    // Nothing to spare yet: the count waits.
    store.LogLeftOutTraps();
    EXPECT_EQ(lines("not logged"), 0u);
    now += kTrapLineRefill;
    // After one refill, the left-out count goes out as one line. A further call writes nothing
    // more.
    store.LogLeftOutTraps();
    EXPECT_NE(LogText().find("07/04/2006 18:05:09 10.0.0.7 5 traps not logged \r\n"),
              std::string::npos)
        << LogText();
    store.LogLeftOutTraps();
    EXPECT_EQ(lines("not logged"), 1u);

    // Left out while the budget is spent, then told before the next line that may go.
    Trap(Host(10, 0, 0, 7), "T26");
    now += kTrapLineRefill;
    // T26 comes while the budget is spent and is left out. When T27 is allowed, the count goes
    // first, in the singular "1 trap", and T27 follows. 25 + 1 + 2 gives the `trapCount` of 28.
    Trap(Host(10, 0, 0, 7), "T27");
    EXPECT_TRUE(LogText().ends_with("07/04/2006 18:05:09 10.0.0.7 1 trap not logged \r\n"
                                    "07/04/2006 18:05:09 10.0.0.7 Trap :T27\r\n"))
        << LogText();
    EXPECT_EQ(store.trapCount, 28);
}

TEST_F(TrapTest, The1499thTrapFillsTheTableAndThe1500thDropsTheOldest) {
    AddByHand(Host(10, 0, 0, 7));
    for (int n = 1; n <= 1499; ++n)
        Trap(Host(10, 0, 0, 7), "T" + std::to_string(n));
    EXPECT_EQ(store.trapCount, 1499);
    EXPECT_STREQ(store.trapTable[0].eventText, "T1");
    EXPECT_STREQ(store.trapTable[1498].eventText, "T1499");
    store.trapTable[1].readMark = -1; // T2 was read

    // With the table full at 1499, T1500 moves every record down by one. T1 is dropped, and T2,
    // now at index 0, keeps its read mark. `trapCount` goes on counting past the table's size.
    Trap(Host(10, 0, 0, 7), "T1500");
    EXPECT_EQ(store.trapCount, 1500);
    EXPECT_STREQ(store.trapTable[0].eventText, "T2");
    EXPECT_EQ(store.trapTable[0].readMark, -1);
    EXPECT_STREQ(store.trapTable[1498].eventText, "T1500");

    info.Open();
    // Rows follow table order. Each row's item data is its table index, and its image is the
    // record's read mark: -1 read, 0 unread.
    ASSERT_EQ(window.RowCount(), 1499);
    EXPECT_EQ(Event(0), "T2");
    EXPECT_EQ(window.rows[0].image, -1);
    EXPECT_EQ(Event(1498), "T1500");
    EXPECT_EQ(window.rows[1498].image, 0);
    for (int row = 0; row < 1499; ++row) {
        ASSERT_EQ(window.ItemData(row), row);
        ASSERT_EQ(Event(row), "T" + std::to_string(row + 2));
    }

    Trap(Host(10, 0, 0, 7), "T1501");
    EXPECT_EQ(store.trapCount, 1501);
    EXPECT_STREQ(store.trapTable[0].eventText, "T3");
}

TEST_F(TrapTest, TheWindowListsEveryStoredTrapAlsoAfterAnEmptyText) {
    AddByHand(Host(10, 0, 0, 7));
    AddByHand(Host(10, 0, 0, 8));
    Trap(Host(10, 0, 0, 7), "first");
    Trap(Host(10, 0, 0, 8), "");
    Trap(Host(10, 0, 0, 7), "third");
    info.Open();

    // The list has five left-aligned columns: status, time, address, event and a spare column.
    ASSERT_EQ(window.columns.size(), 5u);
    const char* headers[] = {"S", "Time", "IP", "Event", " "};
    const int widths[] = {20, 100, 100, 800, 30};
    for (size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(window.columns[c].header, headers[c]);
        EXPECT_EQ(window.columns[c].width, widths[c]);
        EXPECT_EQ(window.columns[c].alignment, ColumnAlignment::Left);
    }
    ASSERT_EQ(window.RowCount(), 3);
    // The empty second text still gets its own row, and the third trap follows it.
    EXPECT_EQ(Events(), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(window.Text(1, kTrapIpColumn), "10.0.0.8");
    EXPECT_EQ(window.Text(2, kTrapTimeColumn), "07/04/2006 18:05:09");
    EXPECT_EQ(window.Text(2, kTrapStatusColumn), "");
    EXPECT_EQ(window.Text(2, kTrapSpareColumn), "");
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(window.rows[size_t(row)].image, 0);
        EXPECT_EQ(window.ItemData(row), row);
    }
}

TEST_F(TrapTest, AnEmptyTableOpensAnEmptyList) {
    info.Open();
    EXPECT_EQ(window.ColumnCount(), 5);
    EXPECT_EQ(window.RowCount(), 0);
}

TEST_F(TrapTest, OpeningTheWindowTurnsTheIndicatorGreenFirst) {
    AddByHand(Host(10, 0, 0, 7));
    Trap(Host(10, 0, 0, 7), "x");
    // Each `OnViewTrap` reports `Quiet`, even when the indicator is already quiet.
    store.OnViewTrap();
    EXPECT_EQ(indicator,
              (std::vector<TrapIndicator>{TrapIndicator::TrapArrived, TrapIndicator::Quiet}));
    store.OnViewTrap();
    EXPECT_EQ(indicator, (std::vector<TrapIndicator>{TrapIndicator::TrapArrived,
                                                     TrapIndicator::Quiet, TrapIndicator::Quiet}));
}

TEST_F(TrapTest, AClickMarksTheFirstSelectedRowRead) {
    AddByHand(Host(10, 0, 0, 7));
    for (const char* text : {"a", "b", "c"})
        Trap(Host(10, 0, 0, 7), text);
    info.Open();
    info.OnClick(); // nothing selected: nothing changes
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.trapTable[size_t(i)].readMark, 0);

    // Rows 2 and 1 are selected, in that order. Only row 1 is marked, the first by row position.
    // It stays selected and keeps its text.
    window.SetSelected(2, true);
    window.SetSelected(1, true);
    info.OnClick();
    EXPECT_EQ(store.trapTable[1].readMark, -1);
    EXPECT_EQ(store.trapTable[2].readMark, 0);
    EXPECT_EQ(window.rows[1].image, -1);
    EXPECT_EQ(window.rows[2].image, 0);
    EXPECT_EQ(Event(1), "b");
    EXPECT_TRUE(window.rows[1].selected);

    // The read mark stays for the next opening.
    test::FakeListView again;
    // A new view over the same store shows the mark, because `readMark` lives in the store's
    // table.
    TrapInfoList reopened(store, again);
    reopened.Open();
    EXPECT_EQ(again.rows[1].image, -1);
    EXPECT_EQ(again.rows[0].image, 0);
}

TEST_F(TrapTest, AfterSortingAClickMarksTheTrapShownInThatRow) {
    AddByHand(Host(10, 0, 0, 7));
    for (const char* text : {"a", "b", "c"})
        Trap(Host(10, 0, 0, 7), text);
    info.Open();

    info.OnColumnClick(kTrapEventColumn); // the first sort of a run is descending
    EXPECT_EQ(store.trapSortAscending, 0);
    EXPECT_EQ(store.trapSortColumn, kTrapEventColumn);
    EXPECT_EQ(Events(), (std::vector<std::string>{"c", "b", "a"}));
    window.SetSelected(0, true);
    info.OnClick();
    // After the descending sort, row 0 shows "c". The click marks table index 2 through the row's
    // item data, not the row's position.
    EXPECT_EQ(store.trapTable[2].readMark, -1); // "c", not the record at index 0
    EXPECT_EQ(store.trapTable[0].readMark, 0);
    EXPECT_EQ(window.rows[0].image, -1);
    window.SetSelected(0, false);

    // By "S", ascending: the read trap (-1) first.
    info.OnColumnClick(kTrapStatusColumn);
    EXPECT_EQ(store.trapSortAscending, 1);
    // Ascending by status puts the read "c" (-1) first. "b" and "a", equal in status, keep the
    // order they had.
    EXPECT_EQ(Events(), (std::vector<std::string>{"c", "b", "a"}));
    info.OnColumnClick(kTrapStatusColumn); // descending: unread first
    EXPECT_EQ(Events(), (std::vector<std::string>{"b", "a", "c"}));
    window.SetSelected(1, true);
    info.OnClick();
    // In the order b, a, c, row 1 shows "a", which is table index 0.
    EXPECT_EQ(store.trapTable[0].readMark, -1); // "a"
    EXPECT_EQ(store.trapTable[1].readMark, 0);
}

TEST_F(TrapTest, ColumnFourFlipsTheDirectionButDoesNotSort) {
    AddByHand(Host(10, 0, 0, 7));
    for (const char* text : {"b", "a", "c"})
        Trap(Host(10, 0, 0, 7), text);
    info.Open();
    info.OnColumnClick(kTrapIpColumn);
    EXPECT_EQ(store.trapSortColumn, kTrapIpColumn);
    // The spare column flips the direction to ascending, but the sort column stays the address and
    // the rows keep their order.
    info.OnColumnClick(kTrapSpareColumn);
    EXPECT_EQ(store.trapSortAscending, 1);
    EXPECT_EQ(store.trapSortColumn, kTrapIpColumn);
    EXPECT_EQ(Events(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(TrapTest, TheSortStateOutlivesTheWindow) {
    info.Open();
    info.OnColumnClick(kTrapTimeColumn);
    test::FakeListView again;
    TrapInfoList reopened(store, again);
    reopened.Open();
    // The direction survives the closed view. A second click on the same column in the new view
    // flips it to ascending.
    EXPECT_EQ(store.trapSortAscending, 0);
    reopened.OnColumnClick(kTrapTimeColumn);
    EXPECT_EQ(store.trapSortAscending, 1);
    EXPECT_EQ(store.trapSortColumn, kTrapTimeColumn);
}

TEST_F(TrapTest, ClearAllEmptiesListAndTableButLeavesTheIndicator) {
    AddByHand(Host(10, 0, 0, 7));
    Trap(Host(10, 0, 0, 7), "a");
    Trap(Host(10, 0, 0, 7), "b");
    info.Open();
    // `ClearAll` removes the rows but keeps the five columns, and zeroes every table record.
    info.ClearAll();
    EXPECT_EQ(window.RowCount(), 0);
    EXPECT_EQ(window.ColumnCount(), 5);
    EXPECT_EQ(store.trapCount, 0);
    const TrapRecord zero{};
    for (const TrapRecord& record : store.trapTable)
        ASSERT_EQ(std::memcmp(&record, &zero, sizeof zero), 0);
    // The two `TrapArrived` are from traps "a" and "b". Clearing reports no indicator state.
    EXPECT_EQ(indicator,
              (std::vector<TrapIndicator>{TrapIndicator::TrapArrived, TrapIndicator::TrapArrived}));
    // Numbering starts again at record 0.
    Trap(Host(10, 0, 0, 7), "c");
    EXPECT_STREQ(store.trapTable[0].eventText, "c");
    EXPECT_EQ(store.trapCount, 1);
    // A second Clear all empties what came after the first.
    info.ClearAll();
    // The second clear also zeroes record 0, which held "c".
    for (const TrapRecord& record : store.trapTable)
        ASSERT_EQ(std::memcmp(&record, &zero, sizeof zero), 0);
}

TEST_F(TrapTest, TheDispatcherHandsTrapsOverThroughTheHook) {
    AddByHand(Host(10, 0, 0, 7));
    DispatchHooks hooks;
    hooks.onTrap = [this](const uint8_t* payload, size_t length, uint32_t sender) {
        store.OnTrap(payload, length, sender);
    };
    ReceiveDispatcher dispatcher(settings, protocolState, lists, boxes, hooks);
    // The datagram is a trap header with six bytes after the command and tag, then the address,
    // then text with no zero byte.
    test::Bytes datagram = test::ReplyHeader(CMD_TRAP, test::kTag, {0, 0xc0, 0xff, 0, 0, 7});
    datagram.u32(Host(10, 0, 0, 7));
    const std::string text = "Cold start";
    datagram.data.insert(datagram.data.end(), text.begin(), text.end());
    // The trap counts only from the switch it names.
    dispatcher.DispatchDatagram(datagram.data.data(), datagram.data.size(), Host(10, 9, 9, 9));
    EXPECT_EQ(store.trapCount, 0);
    dispatcher.DispatchDatagram(datagram.data.data(), datagram.data.size(), Host(10, 0, 0, 7));
    EXPECT_EQ(store.trapCount, 1);
    EXPECT_STREQ(store.trapTable[0].eventText, "Cold start");
    EXPECT_STREQ(store.trapTable[0].ipText, "10.0.0.7");

    // A trap datagram with a header only is dropped.
    test::Bytes bare = test::ReplyHeader(CMD_TRAP, test::kTag, {0, 0xc0, 0xff, 0, 0, 7});
    dispatcher.DispatchDatagram(bare.data.data(), bare.data.size(), Host(10, 0, 0, 7));
    // A trap header alone carries no 4-byte address, so nothing new is stored.
    EXPECT_EQ(store.trapCount, 1);
}

TEST(TrapPayload, AddressAndText) {
    const uint8_t bytes[] = {192, 168, 1, 2, 'h', 'i', 0, 'x'};
    TrapPayload trap;
    // 192, 168, 1, 2 read as 0xC0A80102. The text stops at the zero byte, so the 'x' after it is
    // ignored.
    ASSERT_TRUE(ParseTrapPayload(bytes, sizeof bytes, trap));
    EXPECT_EQ(trap.address, 0xC0A80102u);
    EXPECT_EQ(trap.event, "hi");
    EXPECT_FALSE(ParseTrapPayload(bytes, 3, trap));
    // Exactly four bytes is a valid payload with an empty event. Three bytes fail.
    ASSERT_TRUE(ParseTrapPayload(bytes, 4, trap));
    EXPECT_EQ(trap.event, "");
}

} // namespace
} // namespace nelumo
