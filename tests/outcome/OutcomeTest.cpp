/*
 * Checks three outcome helpers. Expected holds either a value or an error made by Fail. Lifetime's
 * Guard wraps callbacks that stop running once End is called or the Lifetime is destroyed.
 * NoticeOf maps each Outcome to the box the window shows, or to no box at all.
 */
#include "outcome/Outcome.h"
#include "outcome/Expected.h"
#include "outcome/Lifetime.h"
#include "texts/OutcomeNotices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace nelumo {
namespace {

// Any CheckId serves as the failure here, since the test only compares it back: Half(8) yields 4,
// while Half(7) yields the error.
Expected<int, CheckId> Half(int value) {
    if (value % 2 != 0) {
        return Fail(CheckId::InvalidIpAddress);
    }
    return value / 2;
}

TEST(Expected, HoldsTheValueOrTheError) {
    const Expected<int, CheckId> half = Half(8);
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, 4);
    const Expected<int, CheckId> odd = Half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), CheckId::InvalidIpAddress);

    // A default-constructed Expected with a void value counts as success.
    const Expected<void, Outcome> fine;
    EXPECT_TRUE(fine.has_value());
    // Fail wraps an Outcome the same way it wraps a CheckId, and the error keeps the check it was
    // refused for.
    const Expected<void, Outcome> refused = Fail(Outcome::Refused(CheckId::PasswordLength));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().check, CheckId::PasswordLength);
}

// A guarded callback that comes due after its object is gone, or after End, does nothing.
TEST(Lifetime, GuardedCallbacksDoNothingOnceItEnded) {
    int ran = 0;
    std::function<void(int)> late;
    {
        Lifetime lifetime;
        const std::function<void(int)> step = lifetime.Guard([&ran](int by) { ran += by; });
        step(1);
        // late copies the guarded callback so that it outlives the Lifetime; calling it after the
        // block shows that destruction alone leaves it inert.
        late = step;
        lifetime.End();
        step(10);
        // A callback guarded after End is inert from the start.
        lifetime.Guard([&ran](int by) { ran += by; })(100);
    }
    late(1000);
    // Only the call made before End got through, so the 10, 100 and 1000 are all dropped and the
    // sum is 101.
    EXPECT_EQ(ran, 101);
}

// The words of outcomes, as the window's boxes have them.
TEST(OutcomeNotices, EachOutcomeWithItsBox) {
    // Each case pairs an outcome with its expected notice, or nullopt where no box is shown.
    const struct {
        Outcome outcome;
        std::optional<Notice> notice;
    } cases[] = {
        {Outcome::Done(), std::nullopt},
        {Outcome::NoAnswer(), std::nullopt},
        {Outcome::Cancelled(), std::nullopt},
        {Outcome::RefusedBySwitch(2), ErrorNotice("Password error.")},
        {Outcome::RefusedBySwitch(9), ErrorNotice("Unknow error")},
        {Outcome::Refused(CheckId::DuplicateIpAddress),
         Notice{"Duplicate IP address.", "Setting fail", MessageIcon::Error}},
        {Outcome::Refused(CheckId::InvalidTypedAddress),
         Notice{"Invalid IP address.", " Error", MessageIcon::Error}},
        {Outcome::Local(LocalFailure::UnicastSetSendFailed),
         Notice{"Unicast set send error.", "Error", MessageIcon::Error, true}},
        {Outcome::Local(LocalFailure::BroadcastSetSendFailed),
         Notice{"UDP set send error", "Error", MessageIcon::Error, true}},
    };
    for (const auto& c : cases) {
        // The reason is streamed so that a failing case names its outcome.
        EXPECT_EQ(NoticeOf(c.outcome), c.notice) << int(c.outcome.reason);
    }
    EXPECT_EQ(SetConfirmedNotice(),
              (Notice{"Set successful", "Information", MessageIcon::Information}));
}

} // namespace
} // namespace nelumo
