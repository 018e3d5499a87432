// The Configuration setting dialog on screen (offscreen): what it shows for a switch, how
// its controls behave, and when it sends and closes.
#include "config/qt/Configuration_Set.h"

#include "config/ConfigFixture.h"
#include "platform/qt/IpAddressField.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace nelumo {
namespace {

using namespace ui;
using test::Ip;

// Joins gtest's fixture with ConfigFixture. window is the dialog's parent, and dialog stays empty
// until Open builds it.
struct ConfigurationDialog : ::testing::Test, test::ConfigFixture {
    QWidget window;
    std::unique_ptr<CConfiguration_Set> dialog;

    // Opens the dialog for monitored switch A, as its last report left it.
    void Open(const std::function<void(DeviceEntry&)>& reported = {}) {
        // The switch starts as ReportedSwitch leaves it; reported may change it before it is put
        // into the Monitor List.
        DeviceEntry a = test::ReportedSwitch("02005e00000b", "198.51.100.11");
        if (reported)
            reported(a);
        Monitor(a);
        // Launch selects row 0 of the Monitor List and records target. The dialog is built on that
        // target and on the rows counted at launch.
        ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
        dialog =
            std::make_unique<CConfiguration_Set>(&window, configuration, target, Rows(), boxes);
        // The dialog is shown so that the isVisible checks in the tests reflect what the dialog
        // itself did.
        dialog->show();
    }
    QLineEdit* Edit(int id) { return dialog->Get<QLineEdit>(id); }
    IpAddressField* Address(int id) { return dialog->Get<IpAddressField>(id); }
    QRadioButton* Radio(int id) { return dialog->Get<QRadioButton>(id); }
    void Press(int id) { dialog->Get<QAbstractButton>(id)->click(); }
    bool Enabled(int id) { return dialog->Control(id)->isEnabled(); }
    // Which of IP address, subnet mask and gateway can be edited.
    std::vector<bool> AddressesEnabled() {
        // The order IP address, subnet mask, gateway is the order of the expected vectors below.
        return {Enabled(IDC_CONFIG_IP), Enabled(IDC_CONFIG_MASK), Enabled(IDC_CONFIG_GATEWAY)};
    }
};

// Every expected text comes from ReportedSwitch; the password field opens empty whatever the
// switch reported.
TEST_F(ConfigurationDialog, ShowsTheSwitchAsItLastReported) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Configuration setting");
    EXPECT_EQ(Edit(IDC_CONFIG_PRODUCT_NAME)->text(), "NL-508");
    EXPECT_EQ(Edit(IDC_CONFIG_MAC)->text(), "02005e00000b");
    EXPECT_TRUE(Edit(IDC_CONFIG_PRODUCT_NAME)->isReadOnly());
    EXPECT_TRUE(Edit(IDC_CONFIG_MAC)->isReadOnly());
    EXPECT_EQ(Address(IDC_CONFIG_IP)->Address(), Ip("198.51.100.11"));
    EXPECT_EQ(Address(IDC_CONFIG_MASK)->Address(), Ip("255.255.255.0"));
    EXPECT_EQ(Address(IDC_CONFIG_GATEWAY)->Address(), Ip("198.51.100.1"));
    EXPECT_EQ(Address(IDC_CONFIG_TRAP)->Address(), Ip("198.51.100.1"));
    EXPECT_EQ(Edit(IDC_CONFIG_SYSTEM_NAME)->text(), "core-a");
    EXPECT_EQ(Edit(IDC_CONFIG_LOCATION)->text(), "rack 1");
    EXPECT_EQ(Edit(IDC_CONFIG_PASSWORD)->text(), "");
    EXPECT_EQ(Edit(IDC_CONFIG_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(IDC_CONFIG_GROUP_INTERVAL)->text(), "300");
    // The 20-character limits match the 1-20 password check, and the 4 digits hold the largest
    // group interval, 1225.
    EXPECT_EQ(Edit(IDC_CONFIG_SYSTEM_NAME)->maxLength(), 20);
    EXPECT_EQ(Edit(IDC_CONFIG_LOCATION)->maxLength(), 20);
    EXPECT_EQ(Edit(IDC_CONFIG_PASSWORD)->maxLength(), 20);
    EXPECT_EQ(Edit(IDC_CONFIG_GROUP_INTERVAL)->maxLength(), 4);
}

TEST_F(ConfigurationDialog, TheReportDecidesRadiosAddressesAndGroupInterval) {
    // dhcpState 0, 1 and 2 stand for off, on and not reported, as the case names say;
    // groupInterval -1 is a switch that reports none.
    struct Case {
        const char* name;
        uint16_t dhcpState;
        int32_t groupInterval;
        int feature;
        bool radiosEnabled, enableChecked, disableChecked, addressesEnabled;
        bool intervalVisible, intervalEnabled;
        const char* intervalText;
    } cases[] = {
        {"DHCP off", 0, 300, 1, true, false, true, true, true, true, "300"},
        {"DHCP on", 1, 0, 1, true, true, false, false, true, true, "0"},
        {"DHCP not reported", 2, 120, 1, false, false, false, true, true, true, "120"},
        {"no group interval reported", 0, -1, 1, true, false, true, true, true, false, ""},
        {"no group interval feature", 0, 300, 0, true, false, true, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh fixture, because the group interval feature is a constructor
        // argument. Only window of this test's own fixture is used, as the parent.
        test::ConfigFixture f(c.feature);
        DeviceEntry a = test::ReportedSwitch("02005e00000b", "198.51.100.11");
        a.dhcpState = c.dhcpState;
        a.groupInterval = c.groupInterval;
        f.Monitor(a);
        ASSERT_TRUE(f.Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
        CConfiguration_Set d(&window, f.configuration, f.target, f.Rows(), f.boxes);
        d.show();
        EXPECT_EQ(d.Control(IDC_CONFIG_DHCP_ENABLE)->isEnabled(), c.radiosEnabled);
        EXPECT_EQ(d.Control(IDC_CONFIG_DHCP_DISABLE)->isEnabled(), c.radiosEnabled);
        EXPECT_EQ(d.Get<QRadioButton>(IDC_CONFIG_DHCP_ENABLE)->isChecked(), c.enableChecked);
        EXPECT_EQ(d.Get<QRadioButton>(IDC_CONFIG_DHCP_DISABLE)->isChecked(), c.disableChecked);
        // The addresses are disabled only when DHCP is reported on; the trap field stays enabled
        // in every case.
        for (int id : {IDC_CONFIG_IP, IDC_CONFIG_MASK, IDC_CONFIG_GATEWAY})
            EXPECT_EQ(d.Control(id)->isEnabled(), c.addressesEnabled) << id;
        EXPECT_TRUE(d.Control(IDC_CONFIG_TRAP)->isEnabled());
        EXPECT_EQ(d.Control(IDC_CONFIG_GROUP_INTERVAL)->isVisible(), c.intervalVisible);
        EXPECT_EQ(d.Control(IDC_CONFIG_GROUP_INTERVAL_LABEL)->isVisible(), c.intervalVisible);
        // Enabled state and text are checked only where the field is shown.
        if (c.intervalVisible) {
            EXPECT_EQ(d.Control(IDC_CONFIG_GROUP_INTERVAL)->isEnabled(), c.intervalEnabled);
            EXPECT_EQ(d.Get<QLineEdit>(IDC_CONFIG_GROUP_INTERVAL)->text(), c.intervalText);
        }
    }
}

TEST_F(ConfigurationDialog, EnableTakesTheAddressesAwayAndDisableGivesThemBack) {
    Open();
    // Clicking runs the dialog's own handlers, as a user's click would.
    Press(IDC_CONFIG_DHCP_ENABLE);
    EXPECT_TRUE(Radio(IDC_CONFIG_DHCP_ENABLE)->isChecked());
    EXPECT_FALSE(Radio(IDC_CONFIG_DHCP_DISABLE)->isChecked());
    EXPECT_EQ(AddressesEnabled(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Enabled(IDC_CONFIG_TRAP));
    Press(IDC_CONFIG_DHCP_DISABLE);
    EXPECT_FALSE(Radio(IDC_CONFIG_DHCP_ENABLE)->isChecked());
    EXPECT_TRUE(Radio(IDC_CONFIG_DHCP_DISABLE)->isChecked());
    EXPECT_EQ(AddressesEnabled(), (std::vector<bool>{true, true, true}));
}

TEST_F(ConfigurationDialog, ARefusedSetKeepsTheDialogOpen) {
    Open();
    Edit(IDC_CONFIG_SYSTEM_NAME)->setText("edge");
    // The password field was left empty, so this Set is refused.
    Press(IDC_CONFIG_SET);
    // The group is re-joined first; the dialog waits meanwhile.
    EXPECT_EQ(shared.log, std::vector<std::string>{"drop 239.255.100.200"});
    // The dialog stays disabled while the timer runs, so nothing can be pressed twice.
    EXPECT_FALSE(dialog->isEnabled());
    timers.Advance(500);
    EXPECT_EQ(shared.log,
              (std::vector<std::string>{"drop 239.255.100.200", "join 239.255.100.200"}));
    // The refusal box is owned by the dialog, unlike the ownerless box that a failed send gets.
    EXPECT_EQ(test::Shown(boxes),
              std::vector<std::string>{"Error [error] Password must be 1-20 characters long."});
    EXPECT_FALSE(boxes.shown[0].ownerless);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(Edit(IDC_CONFIG_SYSTEM_NAME)->text(), "edge");
    // The refusal leaves the dialog open with what was typed, and nothing has gone out.
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(ConfigurationDialog, AnAcceptedSetSendsHalfASecondLaterAndCloses) {
    Open();
    Edit(IDC_CONFIG_PASSWORD)->setText("admin");
    Edit(IDC_CONFIG_SYSTEM_NAME)->setText("edge");
    Address(IDC_CONFIG_TRAP)->SetAddress(0);
    Press(IDC_CONFIG_SET);
    // At 499 ms nothing is sent and the dialog is still open; the next millisecond reaches 500 ms
    // and sends.
    timers.Advance(499);
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_TRUE(dialog->isVisible());
    timers.Advance(1);
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(Unicast().sent[0].address, Ip("198.51.100.11"));
    // 'edge' is 4 bytes, so its attribute length is 8 (the 4-byte code and length plus the value).
    // The trap set to 0 travels as 00 00 00 00, and 00 00 01 2c is the reported interval of 300.
    EXPECT_EQ(Unicast().sent[0].bytes,
              test::Hex(test::SetHeader(CMD_SET_UNICAST, "02 00 5e 00 00 0b") +
                        "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 08 'edge' "
                        "00 03 00 0a 'rack 1' 00 04 00 08 c6 33 64 0b 00 06 00 08 c6 33 64 01 "
                        "00 07 00 08 00 00 00 00 00 05 00 08 ff ff ff 00 "
                        "00 16 00 08 00 00 01 2c"));
    // After a send the dialog closes as accepted, and no box is shown.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace nelumo
