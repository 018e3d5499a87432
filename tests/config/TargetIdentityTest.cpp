// The device dialogs send to the switch the operator chose, found again by its identity when
// the request leaves: the slots of the tables may have changed under an open dialog.
#include "config/ConfigFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace nelumo {
namespace {

using test::Ip;

constexpr const char* kMacA = "02005e0000aa";
constexpr const char* kMacB = "02005e0000bb";

// What one dialog does when the operator presses its button.
struct Dialog {
    const char* name;
    std::function<std::optional<Refusal>(test::ConfigFixture&)> press;
    DeviceCommand command;
};

const Dialog kDialogs[] = {
    {"Configuration setting",
     [](test::ConfigFixture& f) {
         ConfigurationForm form =
             OpenConfiguration(f.TargetEntry(), f.configuration.Settings()).form;
         form.password = "admin";
         return f.SetConfiguration(form);
     },
     DeviceCommand::ConfigureSettings},
    {"Password_change",
     [](test::ConfigFixture& f) {
         if (auto refusal = f.CheckPassword({"n3w", "n3w", "admin"}))
             return refusal;
         return f.SendPassword();
     },
     DeviceCommand::ChangePassword},
    {"DHCP Refresh", [](test::ConfigFixture& f) { return f.RefreshDhcp("admin"); },
     DeviceCommand::DhcpRefresh},
};

struct TargetIdentityTest : ::testing::Test, test::ConfigFixture {
    // Two discovered switches that differ in everything a request takes from the entry.
    static DeviceEntry SwitchA() {
        DeviceEntry a = test::ReportedSwitch(kMacA, "198.51.100.21");
        SetFieldText(a.systemName, "switch-a");
        a.dhcpState = kDhcpStateOn;
        return a;
    }
    static DeviceEntry SwitchB() {
        DeviceEntry b = test::ReportedSwitch(kMacB, "198.51.100.22");
        SetFieldText(b.systemName, "switch-b");
        b.dhcpState = kDhcpStateOn;
        b.capabilities[0] = 0x3FF; // no group interval
        return b;
    }
    // The datagrams sent since the last call, each as its bytes.
    std::vector<std::vector<uint8_t>> Sent() {
        std::vector<std::vector<uint8_t>> all;
        for (test::SwitchableSocket* socket : created) {
            for (const auto& sent : socket->sent)
                all.push_back(sent.bytes);
            socket->sent.clear();
        }
        return all;
    }
    static std::string MacOf(const std::vector<uint8_t>& datagram) {
        char text[13];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", datagram[4], datagram[5],
                      datagram[6], datagram[7], datagram[8], datagram[9]);
        return text;
    }
    // Whether the datagram carries a text attribute with this value.
    static bool Carries(const std::vector<uint8_t>& datagram, const std::string& text) {
        const std::string bytes(datagram.begin(), datagram.end());
        return bytes.find(text) != std::string::npos;
    }
};

TEST_F(TargetIdentityTest, ASwitchThatMovedToAnotherSlotStillGetsTheRequest) {
    for (const Dialog& dialog : kDialogs) {
        SCOPED_TRACE(dialog.name);
        lists.ClearDiscoveryList();
        Discovered(SwitchA());
        Discovered(SwitchB());
        ASSERT_TRUE(Launch(dialog.command, ListOrigin::Discovery, 1)); // B, in slot 1
        // A new discovery while the dialog is open: B answers first this time.
        lists.ClearDiscoveryList();
        Discovered(SwitchB());
        Discovered(SwitchA());
        Sent();
        ASSERT_EQ(dialog.press(*this), std::nullopt);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 2u); // by broadcast and to the group
        for (const auto& datagram : sent) {
            EXPECT_EQ(MacOf(datagram), kMacB);
            EXPECT_FALSE(Carries(datagram, "switch-a"));
        }
        EXPECT_EQ(PendingMac(), kMacB);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// Each case on tables of its own: the switch chosen is B.
TEST(TargetIdentity, ASwitchThatLeftItsListGetsNothingAndTheOperatorIsTold) {
    const struct {
        const char* name;
        ListOrigin origin;
        std::function<void(test::ConfigFixture&)> change;
        const char* message;
    } cases[] = {
        {"the Discovery List refilled without it", ListOrigin::Discovery,
         [](test::ConfigFixture& f) {
             f.lists.ClearDiscoveryList();
             f.Discovered(TargetIdentityTest::SwitchA());
         },
         "The switch is no longer in the Discovery List.\nNothing was sent."},
        {"the Discovery List emptied", ListOrigin::Discovery,
         [](test::ConfigFixture& f) { f.lists.ClearDiscoveryList(); },
         "The switch is no longer in the Discovery List.\nNothing was sent."},
        {"its Monitor List slot taken by another address", ListOrigin::Monitor,
         [](test::ConfigFixture& f) {
             DeviceEntry other = TargetIdentityTest::SwitchA();
             other.rowState = kRowStateShown;
             f.lists.ReplaceMonitor(0, RecordOf(other));
         },
         "The switch is no longer in the Monitor List.\nNothing was sent."},
    };
    for (const auto& c : cases) {
        for (const Dialog& dialog : kDialogs) {
            SCOPED_TRACE(std::string(c.name) + ", " + dialog.name);
            test::ConfigFixture f;
            f.Discovered(TargetIdentityTest::SwitchA());
            f.Discovered(TargetIdentityTest::SwitchB());
            f.Monitor(TargetIdentityTest::SwitchB());
            f.protocolState.SetPendingSetMac("02005e000001");
            const int row = c.origin == ListOrigin::Monitor ? 0 : 1;
            ASSERT_TRUE(f.Launch(dialog.command, c.origin, row));
            c.change(f);
            EXPECT_EQ(dialog.press(f), Refusal{c.message});
            EXPECT_EQ(f.SentCount(), 0u);
            EXPECT_EQ(f.PendingMac(), "02005e000001"); // no request is awaited from anyone
        }
    }
}

// Between the checks of Password_change and its request lies the group's re-join: a switch
// that leaves its list then is not sent the passwords either.
TEST_F(TargetIdentityTest, APasswordChangeWhoseSwitchLeftDuringTheRejoinSendsNothing) {
    Discovered(SwitchA());
    Discovered(SwitchB());
    ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Discovery, 1));
    ASSERT_EQ(CheckPassword({"n3w", "n3w", "admin"}), std::nullopt);
    lists.ClearDiscoveryList();
    EXPECT_EQ(SendPassword(),
              Refusal{"The switch is no longer in the Discovery List.\nNothing was sent."});
    EXPECT_EQ(SentCount(), 0u);
}

} // namespace
} // namespace nelumo
