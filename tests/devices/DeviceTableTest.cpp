#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace nelumo::test {
namespace {

struct Accounting {
    int32_t answered;
    int32_t unansweredCount;
    bool operator==(const Accounting&) const = default;
};

void FillMonitorTable(DeviceTables& tables, int count) {
    for (int slot = 0; slot < count; ++slot) {
        DeviceEntry& entry = tables.monitorTable.slots[size_t(slot)];
        entry = AnsweredSwitch("00a0b1c2d300", "10.0.1." + std::to_string(slot));
        entry.answered = slot % 2;
        entry.unansweredCount = 1;
    }
}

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
        DeviceEntry& entry = tables->monitorTable.slots[7];
        entry.answered = c.before.answered;
        entry.unansweredCount = c.before.unansweredCount;
        tables->NoteRequestSent(7);
        EXPECT_EQ((Accounting{entry.answered, entry.unansweredCount}), c.after)
            << c.before.answered << "/" << c.before.unansweredCount;
    }
}

TEST(DeviceTableTest, NoteRequestSentIgnoresSlotsOutsideTheTable) {
    auto tables = std::make_unique<DeviceTables>();
    tables->NoteRequestSent(-1);
    tables->NoteRequestSent(kMaxDevices);
    for (const DeviceEntry& entry : tables->monitorTable.slots) {
        EXPECT_TRUE(IsFreeSlot(entry));
    }
}

TEST(DeviceTableTest, NoteBroadcastSentCountsEveryUsedSlotAndNoMore) {
    for (const int count : {0, 3, 255, kMaxDevices}) {
        SCOPED_TRACE(count);
        auto tables = std::make_unique<DeviceTables>();
        FillMonitorTable(*tables, count);
        if (count + 1 < kMaxDevices) {
            // Behind the first empty address text nothing is counted, even a used-looking slot.
            tables->monitorTable.slots[size_t(count + 1)] =
                AnsweredSwitch("00a0b1c2d3ff", "10.0.2.1");
        }
        tables->NoteBroadcastSent();
        for (int slot = 0; slot < kMaxDevices; ++slot) {
            const DeviceEntry& entry = tables->monitorTable.slots[size_t(slot)];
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
    EXPECT_EQ(tables->NotePollSent(0), Ip("10.0.1.0"));
    EXPECT_EQ(tables->NotePollSent(1), Ip("10.0.1.1"));
    EXPECT_EQ(tables->NotePollSent(2), 0u);
    EXPECT_EQ(tables->NotePollSent(kMaxDevices), 0u);
    EXPECT_EQ(tables->monitorTable.slots[0].unansweredCount, 2);
    EXPECT_EQ(tables->monitorTable.slots[1].unansweredCount, 0);
    EXPECT_TRUE(IsFreeSlot(tables->monitorTable.slots[2]));
}

} // namespace
} // namespace nelumo::test
