// The Password_change, DHCP Refresh and Group Interval dialogs on screen (offscreen); their
// Enter, Escape and Cancel: tests/ui/KeysTest.cpp.
#include "config/qt/Change_Password.h"
#include "config/qt/DHCP_Refresh.h"
#include "config/qt/GroupTimer.h"

#include "config/ConfigFixture.h"
#include "support/Golden.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

namespace nelumo {
namespace {

using namespace ui;
using test::Hex;
using test::Ip;

// The parent window is declared before the dialog, so members are destroyed in reverse order and
// the dialog goes before its parent. Each derived fixture creates the dialog in SetUp or Open.
template <typename Dialog> struct DialogTest : ::testing::Test, test::ConfigFixture {
    QWidget window;
    std::unique_ptr<Dialog> dialog;

    // The template keyword is needed because Get is a member template called through a dependent
    // type.
    QLineEdit* Edit(int id) { return dialog->template Get<QLineEdit>(id); }
    void Press(int id) { dialog->template Get<QPushButton>(id)->click(); }
    // at(0) throws rather than reading past the end if nothing was sent; the callers assert the
    // count first.
    std::vector<uint8_t> SentAttributes() {
        const std::vector<uint8_t>& bytes = Unicast().sent.at(0).bytes;
        // Drops the first 40 bytes, so only the attributes are compared.
        return {bytes.begin() + 40, bytes.end()};
    }
};

// Launch runs before the dialog is built, since the dialog is constructed from the target Launch
// records.
struct PasswordDialog : DialogTest<CChange_Password> {
    void SetUp() override {
        Monitor(test::ReportedSwitch("02005e00000b", "198.51.100.11"));
        ASSERT_TRUE(Launch(DeviceCommand::ChangePassword, ListOrigin::Monitor, 0));
        dialog = std::make_unique<CChange_Password>(&window, configuration, target, boxes);
        dialog->show();
    }
    // Fills the fields in the order PasswordForm takes them: new, confirmation, original.
    void Type(const char* newPassword, const char* confirmation, const char* original) {
        Edit(IDC_PASSWORD_NEW)->setText(newPassword);
        Edit(IDC_PASSWORD_CONFIRM)->setText(confirmation);
        Edit(IDC_PASSWORD_ORIGINAL)->setText(original);
    }
};

// All three fields start empty, are capped at 20 characters like the checks, and hide what is
// typed.
TEST_F(PasswordDialog, ThreeEmptyPasswordFields) {
    EXPECT_EQ(dialog->windowTitle(), "Password_change");
    for (int id : {IDC_PASSWORD_NEW, IDC_PASSWORD_CONFIRM, IDC_PASSWORD_ORIGINAL}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Edit(id)->text(), "");
        EXPECT_EQ(Edit(id)->maxLength(), 20);
        EXPECT_EQ(Edit(id)->echoMode(), QLineEdit::Password);
    }
}

// The refusal appears at once with nothing in shared.log. Running every timer afterwards still
// logs and sends nothing, and the typed text stays for the operator to correct.
TEST_F(PasswordDialog, ARefusalComesBeforeTheRejoinAndKeepsTheFields) {
    Type("secret", "Secret", "admin");
    Press(IDC_PASSWORD_SET);
    EXPECT_EQ(test::Shown(boxes), std::vector<std::string>{"Error [error] Confirm password fail"});
    // The box belongs to the dialog, unlike the box for a failed send.
    EXPECT_FALSE(boxes.shown[0].ownerless);
    // Fires every pending timer, showing no delayed send was scheduled.
    timers.RunAll();
    EXPECT_TRUE(shared.log.empty());
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(Edit(IDC_PASSWORD_NEW)->text(), "secret");
    EXPECT_EQ(Edit(IDC_PASSWORD_CONFIRM)->text(), "Secret");
    EXPECT_EQ(Edit(IDC_PASSWORD_ORIGINAL)->text(), "admin");
}

// Set drops the group at once and disables the dialog. The request waits 500 ms of fake time:
// nothing has gone at 499, and at 500 one unicast leaves and the dialog closes accepted.
TEST_F(PasswordDialog, SetRejoinsSendsHalfASecondLaterAndCloses) {
    Type("secret", "secret", "admin");
    Press(IDC_PASSWORD_SET);
    EXPECT_EQ(shared.log, std::vector<std::string>{"drop 239.255.100.200"});
    EXPECT_FALSE(dialog->isEnabled());
    timers.Advance(499);
    EXPECT_EQ(SentCount(), 0u);
    timers.Advance(1);
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(SentAttributes(), Hex("00 09 00 09 'admin' 00 08 00 0a 'secret'"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// dhcpState is set on before the switch is monitored, so the entry the dialog reads shows DHCP on.
struct DhcpRefreshDialog : DialogTest<CDHCP_Refresh> {
    void SetUp() override {
        DeviceEntry a = test::ReportedSwitch("02005e00000b", "198.51.100.11");
        a.dhcpState = kDhcpStateOn;
        Monitor(a);
        ASSERT_TRUE(Launch(DeviceCommand::DhcpRefresh, ListOrigin::Monitor, 0));
        dialog = std::make_unique<CDHCP_Refresh>(&window, configuration, target, boxes);
        dialog->show();
    }
};

TEST_F(DhcpRefreshDialog, OnePasswordFieldAndApplyAsTheDefaultButton) {
    EXPECT_EQ(dialog->windowTitle(), "DHCP Refresh");
    EXPECT_EQ(Edit(IDC_DHCP_PASSWORD)->text(), "");
    EXPECT_EQ(Edit(IDC_DHCP_PASSWORD)->maxLength(), 20);
    EXPECT_EQ(Edit(IDC_DHCP_PASSWORD)->echoMode(), QLineEdit::Password);
    // As the default button, Apply is the one Enter presses in a Qt dialog.
    EXPECT_TRUE(dialog->Get<QPushButton>(IDC_DHCP_APPLY)->isDefault());
}

// No password is typed, yet the request still leaves after the same drop and 500 ms wait. Its
// attributes after byte 40 are compared in full with the expected hex.
TEST_F(DhcpRefreshDialog, ApplySendsEvenAnEmptyPasswordHalfASecondLaterAndCloses) {
    Press(IDC_DHCP_APPLY);
    EXPECT_EQ(shared.log, std::vector<std::string>{"drop 239.255.100.200"});
    timers.Advance(499);
    EXPECT_EQ(SentCount(), 0u);
    timers.Advance(1);
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(SentAttributes(),
              Hex("00 09 00 04 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
                  "00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00 00 07 00 08 c6 33 64 01 "
                  "00 05 00 08 00 00 00 00 00 0a 00 06 00 01 00 16 00 08 00 00 01 2c"));
    EXPECT_FALSE(dialog->isVisible());
    // A successful send shows no box.
    EXPECT_TRUE(boxes.shown.empty());
}

// This dialog serves no switch: it is built from the configuration and boxes alone.
struct GroupIntervalDialog : DialogTest<CGroupTimer> {
    // The shipped settings file's bytes, kept to show a refused value leaves define.ecf unchanged.
    std::vector<uint8_t> stored;
    void SetUp() override {
        // Made by tests/data/settings/golden.py from the file's rules.
        stored = test::ReadBytes(test::TestData("settings/shipped.ecf"));
        // The shipped file is copied to define.ecf in the fixture's config directory, the file the
        // dialog saves to.
        test::WriteBytes(cfg.file("define.ecf"), stored);
        // 300 is the interval the dialog must show when opened.
        settings.multicast_timer = 300;
        settings.multicast_timer_flag = 1;
    }
    // Kept out of SetUp so a test can remove the file before the dialog is built.
    void Open() {
        dialog = std::make_unique<CGroupTimer>(&window, configuration, boxes);
        dialog->show();
    }
    // Types the value, presses OK and runs the whole 500 ms wait in one step.
    void Ok(const char* typed) {
        Edit(IDC_GROUP_INTERVAL_VALUE)->setText(typed);
        Press(IDOK);
        timers.Advance(500);
    }
};

TEST_F(GroupIntervalDialog, ShowsTheIntervalInUse) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Group Interval");
    EXPECT_EQ(Edit(IDC_GROUP_INTERVAL_VALUE)->text(), "300");
    EXPECT_EQ(Edit(IDC_GROUP_INTERVAL_VALUE)->maxLength(), 4);
}

// 119 is one below the 120 the message gives as its lowest. The group is dropped and joined again,
// the refusal is shown, the dialog stays open and enabled, and neither the file nor the setting
// changes.
TEST_F(GroupIntervalDialog, ARefusedValueKeepsTheDialogOpenAndStoresNothing) {
    Open();
    Ok("119");
    EXPECT_EQ(shared.log,
              (std::vector<std::string>{"drop 239.255.100.200", "join 239.255.100.200"}));
    EXPECT_EQ(
        test::Shown(boxes),
        std::vector<std::string>{"Error [error] Value of Group Interval must between 120~1225\n "});
    EXPECT_FALSE(boxes.shown[0].ownerless);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(test::ReadBytes(cfg.file("define.ecf")), stored);
    EXPECT_EQ(settings.multicast_timer, 300);
}

// 120, the lowest value accepted, is stored only when the wait ends. At 499 ms the setting and
// file are untouched; at 500 the dialog closes, the setting reads 120 with the flag still 1, and
// the file matches the saved-120 golden.
TEST_F(GroupIntervalDialog, OkStoresTheIntervalAfterTheRejoinAndCloses) {
    Open();
    Edit(IDC_GROUP_INTERVAL_VALUE)->setText("120");
    Press(IDOK);
    EXPECT_FALSE(dialog->isEnabled());
    timers.Advance(499);
    EXPECT_EQ(settings.multicast_timer, 300);
    EXPECT_EQ(test::ReadBytes(cfg.file("define.ecf")), stored);
    timers.Advance(1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(settings.multicast_timer, 120);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
    EXPECT_TRUE(
        test::SameAsGolden(test::ReadBytes(cfg.file("define.ecf")), "settings/saved-120.ecf"));
}

// With define.ecf removed the save fails. The warning box carries the application's caption, not
// Error; the setting in memory is still updated to 150 and the dialog closes anyway.
TEST_F(GroupIntervalDialog, AFailedSaveIsReportedByTheApplicationAndTheDialogCloses) {
    std::filesystem::remove(cfg.file("define.ecf"));
    Open();
    Ok("150");
    EXPECT_EQ(test::Shown(boxes),
              std::vector<std::string>{"Tarvex Nelumo [warning] open file fail"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.multicast_timer, 150);
    EXPECT_EQ(settings.multicast_timer_flag, 1);
}

} // namespace
} // namespace nelumo
