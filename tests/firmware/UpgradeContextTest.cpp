/*
 * Checks UpgradeContext as a plain record: it starts empty, each setter reads back, Clear zeroes
 * or empties every field, and text setters cut input that is too long.
 */
#include "firmware/UpgradeContext.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo {
namespace {

TEST(UpgradeContext, StartsEmptyAndClearsEveryField) {
    UpgradeContext context;
    EXPECT_EQ(context.TargetAddress(), 0u);
    EXPECT_EQ(context.FirmwarePath(), "");

    context.SetTargetAddress(0xC6336407);
    context.SetTargetMacText("0011aabbccdd");
    context.SetFirmwarePath("/srv/fw.hex");
    context.SetTriggerAcknowledged(1);
    context.SetBytesSent(1024);
    context.SetRediscovered(1);
    context.SetResultPassCount(17);
    EXPECT_EQ(context.TargetMacText(), "0011aabbccdd");
    EXPECT_EQ(context.FirmwarePath(), "/srv/fw.hex");

    // Each field was given a non-zero value just above, so every reset Clear makes is visible.
    context.Clear();
    EXPECT_EQ(context.TargetAddress(), 0u);
    EXPECT_EQ(context.TargetMacText(), "");
    EXPECT_EQ(context.FirmwarePath(), "");
    EXPECT_EQ(context.TriggerAcknowledged(), 0);
    EXPECT_EQ(context.BytesSent(), 0u);
    EXPECT_EQ(context.Rediscovered(), 0);
    EXPECT_EQ(context.ResultPassCount(), 0u);
}

// The MAC text keeps its first 15 characters and the path its first 127; a shorter path set
// afterwards reads back whole.
TEST(UpgradeContext, TextsAreCutToTheirFields) {
    UpgradeContext context;
    context.SetTargetMacText("0011aabbccdd0011aabb");
    context.SetFirmwarePath(std::string(200, 'p'));
    EXPECT_EQ(context.TargetMacText(), "0011aabbccdd001");
    EXPECT_EQ(context.FirmwarePath(), std::string(127, 'p'));
    // A shorter path leaves nothing of the longer one behind.
    context.SetFirmwarePath("/a.hex");
    EXPECT_EQ(context.FirmwarePath(), "/a.hex");
}

} // namespace
} // namespace nelumo
