/*
 * Checks ProtocolState, which keeps the expected reply sequence counter and the MAC text and IP of
 * a pending set request. Broadcast set and upgrade trigger replies are accepted only when their
 * sequence equals the counter; the counter then advances and wraps from 0xFFFF to 0. The cases
 * show other replies accepted without moving it. IsPendingSetReply matches a reply by exact MAC
 * text or by IP, and empty text or zero never matches.
 */
#include "protocol/ProtocolState.h"

#include "protocol/Commands.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo {
namespace {

// One reply, whether it must be accepted, and the counter value it must leave.
struct ReplyStep {
    uint16_t command;
    uint16_t sequence;
    bool accepted;
    uint16_t counterAfter;
};

void Play(ProtocolState& state, std::initializer_list<ReplyStep> steps) {
    int index = 0;
    for (const ReplyStep& step : steps) {
        // The trace names the failing step by its position in the list.
        SCOPED_TRACE(index++);
        EXPECT_EQ(state.AcceptReplySequence(step.command, step.sequence), step.accepted);
        EXPECT_EQ(state.SequenceCounter(), step.counterAfter);
    }
}

TEST(ProtocolStateTest, OnlyMatchingBroadcastAndTriggerRepliesAdvanceTheCounter) {
    ProtocolState state;
    Play(state, {
                    {CMD_SET_BROADCAST_REPLY, 1, false, 0},   // not yet sent
                    {CMD_SET_BROADCAST_REPLY, 0, true, 1},    // matches
                    {CMD_SET_BROADCAST_REPLY, 0, false, 1},   // one behind: stale
                    {CMD_SET_UNICAST_REPLY, 7, true, 1},      // never tested
                    {CMD_SET_UNICAST_REPLY, 1, true, 1},      // does not advance
                    {CMD_UPGRADE_TRIGGER_REPLY, 0, false, 1}, // stale
                    {CMD_UPGRADE_TRIGGER_REPLY, 1, true, 2},  // matches
                    {CMD_DISCOVER_REPLY, 2, true, 2},
                    {CMD_TRAP, 0x8000, true, 2},
                    {CMD_NOT_CONFIGURABLE, 0, true, 2},
                });
}

TEST(ProtocolStateTest, CounterWrapsAfterFFFF) {
    ProtocolState state;
    // Accepting 0 to 0xFFFE in turn brings the counter to 0xFFFF, one step before the wrap.
    for (uint32_t sequence = 0; sequence < 0xFFFF; ++sequence) {
        ASSERT_TRUE(
            state.AcceptReplySequence(CMD_SET_BROADCAST_REPLY, static_cast<uint16_t>(sequence)));
    }
    Play(state, {
                    {CMD_SET_BROADCAST_REPLY, 0, false, 0xFFFF},
                    {CMD_SET_BROADCAST_REPLY, 0xFFFF, true, 0},
                    {CMD_SET_BROADCAST_REPLY, 0xFFFF, false, 0},
                    {CMD_UPGRADE_TRIGGER_REPLY, 0, true, 1},
                });
    state.Clear();
    EXPECT_EQ(state.SequenceCounter(), 0);
}

TEST(ProtocolStateTest, RecognisesTheRepliesOfThePendingSwitch) {
    const struct {
        const char* name;
        const char* pendingMac;
        uint32_t pendingIp;
        const char* replyMac;
        uint32_t replyIp;
        bool pending;
    } kCases[] = {
        {"same mac", "0011223344ff", 0, "0011223344ff", 0x0A000002, true},
        {"same ip", "", 0x0A000001, "", 0x0A000001, true},
        {"same ip, other mac", "0011223344ff", 0x0A000001, "0011223344aa", 0x0A000001, true},
        {"other mac and ip", "0011223344ff", 0x0A000001, "0011223344aa", 0x0A000002, false},
        {"nothing pending", "", 0, "", 0, false},
        {"mac prefix only", "0011223344ff", 0, "0011223344f", 0, false},
        {"pending mac cut to 15", "0011223344ff0011x", 0, "0011223344ff001", 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ProtocolState state;
        // The last case shows only the first 15 characters of the pending MAC are kept, so a
        // 17-character text matches a 15-character reply.
        state.SetPendingSetMac(c.pendingMac);
        state.SetPendingSetIp(c.pendingIp);
        EXPECT_EQ(state.IsPendingSetReply(c.replyMac, c.replyIp), c.pending);
    }
}

TEST(ProtocolStateTest, ClearingThePendingSetForgetsMacAndIp) {
    ProtocolState state;
    state.SetPendingSetMac("0011223344ff");
    state.SetPendingSetIp(0x0A000001);
    // PendingSetMac copies the text into a caller buffer of kMacTextSize bytes.
    char mac[ProtocolState::kMacTextSize];
    state.PendingSetMac(mac);
    EXPECT_EQ(std::string(mac), "0011223344ff");

    state.ClearPendingSet();
    state.PendingSetMac(mac);
    EXPECT_EQ(std::string(mac), "");
    EXPECT_EQ(state.PendingSetIp(), 0u);
    EXPECT_FALSE(state.IsPendingSetReply("0011223344ff", 0x0A000001));
}

} // namespace
} // namespace nelumo
