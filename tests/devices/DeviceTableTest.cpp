/*
 * Tests the switch table behind the Monitor List. It checks how each sent request, broadcast and
 * poll changes a slot's answered flag and unanswered count. It also checks that the address and
 * MAC lookups follow appends, edits, removals and clears. FillMonitorTable makes even slots
 * unanswered and odd slots answered, so one pass covers both cases.
 */
#include "DeviceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace nelumo::test {
namespace {

using testing::ElementsAre;

// The pair of counters the Note methods change, comparable with == so one case is checked as a
// whole and printed together when it fails.
struct Accounting {
    int32_t answered;
    int32_t unansweredCount;
    bool operator==(const Accounting&) const = default;
};

SwitchRecord Record(std::string_view mac, std::string_view ip) {
    return RecordOf(AnsweredSwitch(mac, ip));
}

// Every slot from 0 to count-1 gets the same MAC and the address 10.0.1.<slot>. Odd slots have
// answered and even ones have not, and each starts with one unanswered request.
void FillMonitorTable(DeviceTables& tables, int count) {
    for (int slot = 0; slot < count; ++slot) {
        SwitchRecord entry = Record("00a0b1c2d300", "10.0.1." + std::to_string(slot));
        entry.answered = slot % 2;
        entry.unansweredCount = 1;
        tables.monitorTable.Append(entry);
    }
}

std::vector<std::string> Ips(const DeviceTable& table) {
    std::vector<std::string> ips;
    for (const SwitchRecord& record : table.Used()) {
        ips.emplace_back(FieldText(record.ipText));
    }
    return ips;
}

// A slot that had answered is reset to 0/0 whatever its count, so 1/5 gives 0/0. A slot that had
// not answered gets its count raised by one, so 0/2 gives 0/3.
TEST(DeviceTableTest, NoteRequestSentGivesOneRequestOfGraceAfterAnAnswer) {
    const struct {
        Accounting before;
        Accounting after;
    } kCases[] = {
        {{1, 0}, {0, 0}},
        {{1, 5}, {0, 0}},
        {{0, 0}, {0, 1}},
        {{0, 2}, {0, 3}},
    };
    for (const auto& c : kCases) {
        auto tables = std::make_unique<DeviceTables>();
        FillMonitorTable(*tables, 8);
        tables->monitorTable.Edit(7, [&c](SwitchRecord& entry) {
            entry.answered = c.before.answered;
            entry.unansweredCount = c.before.unansweredCount;
        });
        tables->NoteRequestSent(7);
        const SwitchRecord& entry = tables->monitorTable[7];
        EXPECT_EQ((Accounting{entry.answered, entry.unansweredCount}), c.after)
            << c.before.answered << "/" << c.before.unansweredCount;
    }
}

TEST(DeviceTableTest, NoteRequestSentIgnoresSlotsOutsideTheUsedOnes) {
    auto tables = std::make_unique<DeviceTables>();
    FillMonitorTable(*tables, 2);
    // Below the used slots, the first free slot, and one past the table; none of these may fill a
    // free slot.
    tables->NoteRequestSent(-1);
    tables->NoteRequestSent(2);
    tables->NoteRequestSent(kMaxDevices);
    for (int slot = 2; slot < kMaxDevices; ++slot) {
        ASSERT_TRUE(IsFree(tables->monitorTable[slot])) << slot;
    }
}

TEST(DeviceTableTest, NoteBroadcastSentCountsEveryUsedSlotAndNoMore) {
    // An empty table, a small one, one two short of the top and a full one. The two extra records
    // are added only when two slots are still free.
    for (const int count : {0, 3, 254, kMaxDevices}) {
        SCOPED_TRACE(count);
        auto tables = std::make_unique<DeviceTables>();
        FillMonitorTable(*tables, count);
        if (count + 2 <= kMaxDevices) {
            // Behind the first empty address text nothing is counted, even a used slot.
            tables->monitorTable.Append(Record("00a0b1c2d3fe", ""));
            tables->monitorTable.Append(Record("00a0b1c2d3ff", "10.0.2.1"));
        }
        tables->NoteBroadcastSent();
        for (int slot = 0; slot < kMaxDevices; ++slot) {
            const SwitchRecord& entry = tables->monitorTable[slot];
            // An unanswered used slot goes from 0/1 to 0/2 and an answered one to 0/0. With count
            // 3, slots 0 and 2 end at 0/2, slot 1 at 0/0, and the two appended records at 0/0.
            const Accounting expected = slot >= count   ? Accounting{0, 0}
                                        : slot % 2 == 1 ? Accounting{0, 0}
                                                        : Accounting{0, 2};
            ASSERT_EQ((Accounting{entry.answered, entry.unansweredCount}), expected) << slot;
        }
    }
}

TEST(DeviceTableTest, NotePollSentStopsAtTheFirstSlotWithoutAddress) {
    auto tables = std::make_unique<DeviceTables>();
    FillMonitorTable(*tables, 2);
    // The slot's address comes back as a number, and the poll is counted as NoteRequestSent counts
    // it. Unanswered slot 0 reaches a count of 2 and answered slot 1 drops to 0.
    EXPECT_EQ(tables->NotePollSent(0), Ip("10.0.1.0"));
    EXPECT_EQ(tables->NotePollSent(1), Ip("10.0.1.1"));
    // A free slot or one past the table gives 0 and leaves the slot free.
    EXPECT_EQ(tables->NotePollSent(2), 0u);
    EXPECT_EQ(tables->NotePollSent(kMaxDevices), 0u);
    EXPECT_EQ(tables->monitorTable[0].unansweredCount, 2);
    EXPECT_EQ(tables->monitorTable[1].unansweredCount, 0);
    EXPECT_TRUE(IsFree(tables->monitorTable[2]));
}

TEST(DeviceTableTest, TheIndexFollowsAppendsEditsAndRemovals) {
    auto table = std::make_unique<DeviceTable>();
    table->Append(Record("00a0b1c2d301", "10.0.0.1"));
    table->Append(Record("00a0b1c2d302", "10.0.0.2"));
    table->Append(Record("00a0b1c2d303", "10.0.0.2"));
    table->Append(Record("", "10.0.0.4"));
    // Slots 1 and 2 share 10.0.0.2. The lookup gives the first one, 1, while CountWithAddress
    // counts both.
    EXPECT_EQ(table->SlotByIp("10.0.0.2"), 1);
    EXPECT_EQ(table->SlotByMac("00a0b1c2d303"), 2);
    // The record with an empty MAC is stored, but the empty MAC finds no slot.
    EXPECT_EQ(table->SlotByMac(""), std::nullopt);
    EXPECT_EQ(table->CountWithAddress(Ip("10.0.0.2")), 2);

    // A new address moves the switch in the index; the other one with the old address stays.
    table->Edit(1, [](SwitchRecord& record) {
        SetFieldText(record.ipText, "10.0.0.9");
        record.ipAddress = Ip("10.0.0.9");
    });
    EXPECT_EQ(table->SlotByIp("10.0.0.2"), 2);
    EXPECT_EQ(table->SlotByIp("10.0.0.9"), 1);

    // The slots behind a removed one move up, in their order, and are found there.
    const int removed[] = {0, 2};
    // Removing slots 0 and 2 moves the old slots 1 and 3 to 0 and 1 and frees the last two slots.
    table->Remove(removed);
    EXPECT_EQ(table->Count(), 2);
    EXPECT_THAT(Ips(*table), ElementsAre("10.0.0.9", "10.0.0.4"));
    EXPECT_EQ(table->SlotByIp("10.0.0.4"), 1);
    EXPECT_EQ(table->SlotByMac("00a0b1c2d302"), 0);
    EXPECT_EQ(table->SlotByMac("00a0b1c2d301"), std::nullopt);
    EXPECT_EQ(table->SlotByIp("10.0.0.2"), std::nullopt);
    EXPECT_TRUE(IsFree((*table)[2]));
    EXPECT_TRUE(IsFree((*table)[3]));

    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->SlotByIp("10.0.0.9"), std::nullopt);
    EXPECT_TRUE(IsFree((*table)[0]));

    // A record without an address text (a file may hold one) is found by the empty text.
    table->Append(Record("00a0b1c2d301", "10.0.0.1"));
    table->Append(Record("00a0b1c2d305", ""));
    EXPECT_EQ(table->SlotByIp(""), 1);
}

TEST(DeviceTableTest, AFullTableTakesNoFurtherSwitch) {
    auto tables = std::make_unique<DeviceTables>();
    FillMonitorTable(*tables, kMaxDevices);
    EXPECT_TRUE(tables->monitorTable.Full());
    // A full table gives no slot, and the refused record is neither stored nor indexed.
    EXPECT_EQ(tables->monitorTable.Append(Record("00a0b1c2d3ff", "10.0.9.9")), std::nullopt);
    EXPECT_EQ(tables->monitorTable.Count(), kMaxDevices);
    EXPECT_EQ(tables->monitorTable.SlotByIp("10.0.9.9"), std::nullopt);
}

} // namespace
} // namespace nelumo::test
