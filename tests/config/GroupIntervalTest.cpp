// The Group Interval dialog's checks and how an accepted interval is stored: define.ecf
// rewritten, the settings in memory changed.
#include "config/GroupInterval.h"

#include "config/ConfigFixture.h"
#include "support/Golden.h"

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
        const Expected<int32_t, CheckId> checked = CheckGroupInterval(c.text);
        EXPECT_EQ(checked ? std::nullopt
                          : std::optional<Refusal>(Refusal{CheckText(checked.error())}),
                  c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(*checked, c.value);
        }
    }
}

struct StoreGroupInterval : ::testing::Test, test::ConfigFixture {
    // A define.ecf of tests/data/settings, made by golden.py there from the file's rules
    // without the program's code.
    static std::vector<uint8_t> Golden(const std::string& name) {
        return ReadBytes(test::TestData("settings/" + name));
    }
    std::vector<uint8_t> Written(const std::string& name) {
        const std::vector<uint8_t> image = Golden(name);
        test::WriteBytes(cfg.file("define.ecf"), image);
        return image;
    }
};

// What the typed interval becomes: the settings in memory, the boxes, and define.ecf as
// saved, byte for byte (how each entry is written is the settings file's own test).
TEST_F(StoreGroupInterval, StoresTheTypedIntervalInMemoryAndInTheFile) {
    struct Case {
        const char* before;
        int feature; // entry 4 of the file before
        bool damagedTrailer;
        const char* typed;
        const char* after;
        int interval, flag;
        std::vector<std::string> messages;
    } cases[] = {
        {"shipped.ecf", 1, false, "120", "saved-120.ecf", 120, 1, {}},
        {"shipped.ecf", 1, false, "0", "saved-0.ecf", 0, 0, {}},
        {"shipped.ecf", 1, false, "", "saved-empty.ecf", 0, 0, {}},
        {"shipped.ecf", 1, false, "0120", "saved-0120.ecf", 120, 1, {}},
        {"shipped.ecf", 1, false, "1225", "saved-1225.ecf", 1225, 1, {}},
        // The feature's entry keeps what the file said; in memory the feature is on.
        {"shipped-feature-off.ecf", 0, false, "300", "saved-300-feature-off.ecf", 300, 1, {}},
        // A file with a wrong checksum is rewritten, with a warning.
        {"shipped.ecf", 1, true, "120", "saved-120.ecf", 120, 1, {"define.ecf checksum error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " '" << c.typed << "'"
                                        << (c.damagedTrailer ? ", trailer damaged" : ""));
        std::vector<uint8_t> before = Golden(c.before);
        if (c.damagedTrailer)
            before.back() = 254;
        test::WriteBytes(cfg.file("define.ecf"), before);
        settings.multicast_interface_on_off = c.feature;
        std::vector<std::string> messages{"stale"};
        ASSERT_EQ(SetGroupInterval(c.typed, messages), std::nullopt);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(settings.multicast_timer, c.interval);
        EXPECT_EQ(settings.multicast_timer_flag, c.flag);
        EXPECT_EQ(settings.multicast_interface_on_off, 1);
        EXPECT_TRUE(test::SameAsGolden(ReadBytes(cfg.file("define.ecf")),
                                       std::string("settings/") + c.after));
    }
}

TEST_F(StoreGroupInterval, ARefusedValueChangesNothing) {
    const std::vector<uint8_t> old = Written("shipped.ecf");
    settings.multicast_timer = 300;
    settings.multicast_timer_flag = 1;
    std::vector<std::string> messages;
    EXPECT_EQ(SetGroupInterval("119", messages), Refusal{kRangeMessage});
    EXPECT_EQ(ReadBytes(cfg.file("define.ecf")), old);
    EXPECT_EQ(settings.multicast_timer, 300);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StoreGroupInterval, TheSettingsFollowEvenWhenTheFileCannotBeSaved) {
    // No define.ecf in the cfg folder.
    settings.multicast_interface_on_off = 0;
    std::vector<std::string> messages;
    ASSERT_EQ(SetGroupInterval("150", messages), std::nullopt);
    EXPECT_EQ(messages, std::vector<std::string>{"open file fail"});
    EXPECT_EQ(settings.multicast_timer, 150);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
    EXPECT_EQ(settings.multicast_interface_on_off, 1);
    // Nothing is made up in its place.
    EXPECT_FALSE(std::filesystem::exists(cfg.file("define.ecf")));
}

} // namespace
} // namespace nelumo
