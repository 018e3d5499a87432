// The Password_change dialog's checks and the password change request.
#include "config/ConfigFixture.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::Hex;
using test::Ip;

// The one refusal text every length case below expects, whichever of the three fields is empty or
// over 20 characters.
constexpr const char* kLengthMessage = "Password must be 1-20 characters long.";

// Joins the header and attribute hex before a single Hex call, so each test compares the whole
// datagram against what the socket recorded in one comparison.
std::vector<uint8_t> Datagram(const std::string& header, const std::string& attributes) {
    return Hex(header + attributes);
}

// Fixture: Monitor List slots 0 and 1 hold the switches ending 0b and 0d, in call order, and
// Discovery List slot 0 holds the one ending 0c; tests pick a switch by origin and slot through
// Launch.
struct PasswordChangeTest : ::testing::Test, test::ConfigFixture {
    void SetUp() override {
        Monitor(test::ReportedSwitch("02005e00000b", "198.51.100.11"));
        Monitor(test::ReportedSwitch("02005e00000d", "198.51.100.13"));
        Discovered(test::ReportedSwitch("02005e00000c", "198.51.100.12"));
    }
    // Set as the dialog runs it: the checks, then (after the re-join) the send.
    std::optional<Refusal> Set(const PasswordForm& form) {
        // A refusal returns before SendPassword, so a refused form never reaches a socket.
        if (auto refusal = CheckPassword(form))
            return refusal;
        // Reached only when the checks pass; SendPassword's own refusal, or nullopt, becomes the
        // result.
        return SendPassword();
    }
};

// Every case goes through password.Check alone on one launched target, so nothing is sent. The
// table shows which refusal wins when faults meet: {"n3w", "other", ""} has a mismatch, but the
// empty original yields the length message. Every field's length is therefore judged before the
// new password is compared with its confirmation.
TEST_F(PasswordChangeTest, TheChecksComeInTheirOrder) {
    // 20 characters is the longest length accepted and 21 the shortest refused.
    const std::string longest(20, 'x');
    const std::string tooLong(21, 'x');
    struct Case {
        PasswordForm form; // new, confirmation, original
        std::optional<Refusal> refusal;
    } cases[] = {
        {{"n3w", "n3w", ""}, Refusal{kLengthMessage}},
        {{"", "", ""}, Refusal{kLengthMessage}},
        {{"n3w", "other", ""}, Refusal{kLengthMessage}},
        {{"n3w", "n3w", tooLong}, Refusal{kLengthMessage}},
        {{"", "n3w", "admin"}, Refusal{kLengthMessage}},
        {{tooLong, tooLong, "admin"}, Refusal{kLengthMessage}},
        {{"n3w", "", "admin"}, Refusal{kLengthMessage}},
        {{"n3w", tooLong, "admin"}, Refusal{kLengthMessage}},
        {{"Secret", "secret", "admin"}, Refusal{"Confirm password fail"}},
        {{"secret", "secret ", "admin"}, Refusal{"Confirm password fail"}},
        {{"secret", "secret", "admin"}, std::nullopt},
        {{longest, longest, longest}, std::nullopt},
    };
    // Records Monitor slot 0 as the target that TargetEntry() hands to each Check below.
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
    for (const Case& c : cases) {
        // The cases carry no name, so each failure is tagged with its three fields joined by
        // slashes.
        SCOPED_TRACE(c.form.newPassword + "/" + c.form.confirmPassword + "/" +
                     c.form.originalPassword);
        // RefusalOf turns Check's result into an optional refusal, so a passing form compares
        // equal to std::nullopt.
        EXPECT_EQ(RefusalOf(password.Check(c.form, TargetEntry())), c.refusal);
    }
    // Check returns its refusals to the caller without posting a box.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(PasswordChangeTest, AMonitoredSwitchGetsOneUnicastDatagram) {
    // The slot is marked as not answered beforehand; the test then expects unansweredCount to read
    // 1 after this one send.
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    // Moves the request sequence on to 3, the number the expected unicast header is built with
    // below.
    AdvanceSequence(3);
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
    ASSERT_EQ(Set({"secret", "secret", "admin"}), std::nullopt);
    // Stops here on a wrong count, since the checks below index sent[0].
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(SentCount(), 1u);
    // A monitored target is sent to the address it reported in SetUp, on the agent port.
    EXPECT_EQ(Unicast().sent[0].address, Ip("198.51.100.11"));
    EXPECT_EQ(Unicast().sent[0].port, test::kAgentPort);
    // The current password, then the new one.
    EXPECT_EQ(Unicast().sent[0].bytes,
              Datagram(test::SetHeader(CMD_SET_UNICAST, "02 00 5e 00 00 0b", 3),
                       "00 09 00 09 'admin' 00 08 00 0a 'secret'"));
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 1);
    // The target's MAC becomes the pending one, the MAC the next reply is awaited from.
    EXPECT_EQ(PendingMac(), "02005e00000b");
    // No address travels, so none is awaited.
    EXPECT_EQ(protocolState.PendingSetIp(), 0u);
    EXPECT_TRUE(boxes.shown.empty());
}

// Discovery slot 0 is the switch ending 0c; a discovered switch gets no unicast.
TEST_F(PasswordChangeTest, ADiscoveredSwitchGetsABroadcastAndAGroupDatagramWithTheSameBytes) {
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Discovery, 0));
    ASSERT_EQ(Set({"secret", "secret", "admin"}), std::nullopt);
    // SetHeader gets no sequence argument here, unlike the unicast case, and the same bytes are
    // expected on both sockets.
    const std::vector<uint8_t> datagram =
        Datagram(test::SetHeader(CMD_SET_BROADCAST, "02 00 5e 00 00 0c"),
                 "00 09 00 09 'admin' 00 08 00 0a 'secret'");
    ASSERT_EQ(Broadcast().sent.size(), 1u);
    ASSERT_EQ(Group().sent.size(), 1u);
    EXPECT_TRUE(Unicast().sent.empty());
    // 0xFFFFFFFF is the all-ones IPv4 limited broadcast address.
    EXPECT_EQ(Broadcast().sent[0].address, 0xFFFFFFFFu);
    EXPECT_EQ(Group().sent[0].address, test::kGroupAddress);
    EXPECT_EQ(Broadcast().sent[0].bytes, datagram);
    EXPECT_EQ(Group().sent[0].bytes, datagram);
    EXPECT_EQ(tables.monitorTable[0].answered, kNotAnswered);
    EXPECT_EQ(tables.monitorTable[1].unansweredCount, 1);
    EXPECT_EQ(PendingMac(), "02005e00000c");
}

// With capabilities[0] set to 0x100, only the current-password attribute is left after byte 40 and
// the new password's attribute is dropped, so the mask decides which attributes are written.
TEST_F(PasswordChangeTest, OnlyWhatTheCapabilityMaskAllowsTravels) {
    tables.monitorTable.Edit(0, [&](SwitchRecord& held) { held.capabilities[0] = 0x100; });
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
    ASSERT_EQ(Set({"secret", "secret", "admin"}), std::nullopt);
    ASSERT_EQ(Unicast().sent.size(), 1u);
    const std::vector<uint8_t>& bytes = Unicast().sent[0].bytes;
    // The slice from byte 40 on holds the attributes alone, so the header is not rebuilt here.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), Hex("00 09 00 09 'admin'"));
}

// password.Send is called again directly on the same record; its attributes show what the record
// still holds after Set and after a refused Check.
TEST_F(PasswordChangeTest, NoPasswordStaysInTheRequestRecord) {
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
    ASSERT_EQ(Set({"secret", "secret", "admin"}), std::nullopt);
    // Sending the record again shows what it holds now: empty passwords.
    password.Send(target, TargetEntry());
    // A refusal after both passwords were taken wipes them too.
    ASSERT_EQ(RefusalOf(password.Check({"secret", "Secret", "admin"}, TargetEntry())),
              Refusal{"Confirm password fail"});
    password.Send(target, TargetEntry());
    // Three datagrams: the one from Set and the two direct re-sends.
    ASSERT_EQ(Unicast().sent.size(), 3u);
    // Slots 1 and 2 are the re-sends; each must end in the same short attribute bytes, with no
    // password text, even after the refused Check.
    for (size_t i : {1u, 2u}) {
        const std::vector<uint8_t>& bytes = Unicast().sent[i].bytes;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), Hex("00 09 00 04"));
    }
}

// failSends makes the unicast socket fail. Set still returns no refusal, and the failure reaches
// the operator as a box instead.
TEST_F(PasswordChangeTest, AFailedSendShowsAnOwnerlessBox) {
    Unicast().failSends = true;
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
    ASSERT_EQ(Set({"secret", "secret", "admin"}), std::nullopt);
    EXPECT_EQ(test::Shown(boxes),
              std::vector<std::string>{"Error [error] Unicast set send error."});
    // This box has no owner window, unlike the refusal box the Password_change dialog shows in
    // SmallDialogsTest.
    EXPECT_TRUE(boxes.shown[0].ownerless);
}

} // namespace
} // namespace nelumo
