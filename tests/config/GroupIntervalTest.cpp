// The Group Interval dialog's checks and how an accepted interval is stored: define.ecf
// rewritten, the settings in memory changed.
#include "config/GroupInterval.h"

#include "config/ConfigFixture.h"
#include "settings/EcfFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nelumo {
namespace {

using test::ReadBytes;

constexpr const char* kRangeMessage = "Value of Group Interval must between 120~1225\n ";

TEST(GroupInterval, OnlyDigitsAndZeroOr120To1225) {
    struct Case {
        const char* text;
        std::optional<Refusal> refusal;
        int32_t value;
    } cases[] = {
        {"", std::nullopt, 0},
        {"0", std::nullopt, 0},
        {"0000", std::nullopt, 0},
        {"120", std::nullopt, 120},
        {"0120", std::nullopt, 120},
        {"1225", std::nullopt, 1225},
        {"119", Refusal{kRangeMessage}, 0},
        {"1226", Refusal{kRangeMessage}, 0},
        {"1", Refusal{kRangeMessage}, 0},
        {"9999", Refusal{kRangeMessage}, 0},
        {"12a", Refusal{"Group Interval only includes 0-9"}, 0},
        {"-1", Refusal{"Group Interval only includes 0-9"}, 0},
        {" 120", Refusal{"Group Interval only includes 0-9"}, 0},
        // At most ten characters are read: what follows them is not looked at.
        {"0000000120x", std::nullopt, 120},
        {"1200000000a", Refusal{kRangeMessage}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = -7;
        EXPECT_EQ(CheckGroupInterval(c.text, value), c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(value, c.value);
        }
    }
}

struct StoreGroupInterval : ::testing::Test, test::ConfigFixture {
    std::vector<uint8_t> Written(const std::string& plain) {
        const std::vector<uint8_t> image = ecftool::Encode(plain);
        test::WriteBytes(cfg.file("define.ecf"), image);
        return image;
    }
    std::string Plain() {
        std::string plain;
        EXPECT_TRUE(ecftool::Decode(ReadBytes(cfg.file("define.ecf")), plain));
        return plain;
    }
};

// The file's bytes up to the value of entry 5: entries 1 to 4 and the key of entry 5, each
// line ending in CR LF on disk.
size_t UnchangedPrefix(const std::string& plain) {
    const size_t end = plain.find("multicast_timer_flag=") + std::strlen("multicast_timer_flag=");
    return end + size_t(std::count(plain.begin(), plain.begin() + long(end), '\n'));
}

TEST_F(StoreGroupInterval, RewritesTheIntervalEntriesAndNothingElse) {
    struct Case {
        int feature; // entry 4 of the file before
        const char* typed;
        const char* entries; // entries 5 to 7 afterwards
        int interval, flag;
    } cases[] = {
        {1, "120", "multicast_timer_flag=1\nstrlen_multi_timer=3\nmulticast_timer=120\n", 120, 1},
        {1, "0", "multicast_timer_flag=0\nstrlen_multi_timer=1\nmulticast_timer=0\n", 0, 0},
        {1, "", "multicast_timer_flag=0\nstrlen_multi_timer=0\nmulticast_timer=\n", 0, 0},
        {1, "0120", "multicast_timer_flag=1\nstrlen_multi_timer=4\nmulticast_timer=0120\n", 120, 1},
        {1, "1225", "multicast_timer_flag=1\nstrlen_multi_timer=4\nmulticast_timer=1225\n", 1225,
         1},
        // The feature's entry keeps what the file said; in memory the feature is on.
        {0, "300", "multicast_timer_flag=1\nstrlen_multi_timer=3\nmulticast_timer=300\n", 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = test::ShippedSettings(c.feature);
        const std::vector<uint8_t> old = Written(before);
        settings.multicast_interface_on_off = c.feature;
        std::vector<std::string> messages{"stale"};
        ASSERT_EQ(configuration.SetGroupInterval(c.typed, messages), std::nullopt);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(settings.multicast_timer, c.interval);
        EXPECT_EQ(settings.multicast_timer_flag, c.flag);
        EXPECT_EQ(settings.multicast_interface_on_off, 1);

        const std::vector<uint8_t> now = ReadBytes(cfg.file("define.ecf"));
        const size_t same = UnchangedPrefix(before);
        ASSERT_GE(now.size(), same);
        EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + long(same)),
                  std::vector<uint8_t>(old.begin(), old.begin() + long(same)));
        EXPECT_EQ(Plain(), before.substr(0, before.find("multicast_timer_flag=")) + c.entries);
        // The next start reads what was stored.
        EcfSettings next;
        ASSERT_EQ(LoadSettings(cfg.path(), next), 0);
        EXPECT_EQ(next.headerTag, test::kTag);
        EXPECT_EQ(next.basePort, test::kBasePort);
        EXPECT_STREQ(next.groupAddress, test::kGroup);
        EXPECT_EQ(next.multicast_interface_on_off, c.feature);
        EXPECT_EQ(next.multicast_timer_flag, c.flag);
        EXPECT_EQ(next.multicast_timer, c.interval);
    }
}

TEST_F(StoreGroupInterval, ARefusedValueChangesNothing) {
    const std::vector<uint8_t> old = Written(test::ShippedSettings());
    settings.multicast_timer = 300;
    settings.multicast_timer_flag = 1;
    std::vector<std::string> messages;
    EXPECT_EQ(configuration.SetGroupInterval("119", messages), Refusal{kRangeMessage});
    EXPECT_EQ(ReadBytes(cfg.file("define.ecf")), old);
    EXPECT_EQ(settings.multicast_timer, 300);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StoreGroupInterval, TheSettingsFollowEvenWhenTheFileCannotBeSaved) {
    // No define.ecf in the cfg folder.
    settings.multicast_interface_on_off = 0;
    std::vector<std::string> messages;
    ASSERT_EQ(configuration.SetGroupInterval("150", messages), std::nullopt);
    EXPECT_EQ(messages, std::vector<std::string>{"open file fail"});
    EXPECT_EQ(settings.multicast_timer, 150);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
    EXPECT_EQ(settings.multicast_interface_on_off, 1);
    // Nothing is made up in its place.
    EXPECT_FALSE(std::filesystem::exists(cfg.file("define.ecf")));
}

TEST_F(StoreGroupInterval, AFileWithAWrongChecksumIsRewrittenWithAWarning) {
    std::vector<uint8_t> damaged = ecftool::Encode(test::ShippedSettings());
    damaged.back() = 254;
    test::WriteBytes(cfg.file("define.ecf"), damaged);
    std::vector<std::string> messages;
    ASSERT_EQ(configuration.SetGroupInterval("120", messages), std::nullopt);
    EXPECT_EQ(messages, std::vector<std::string>{"define.ecf checksum error"});
    EcfSettings next;
    ASSERT_EQ(LoadSettings(cfg.path(), next), 0);
    EXPECT_EQ(next.multicast_timer, 120);
}

} // namespace
} // namespace nelumo
