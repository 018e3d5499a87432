// What Enter, Escape and Cancel do in the main window and in each device dialog, as the
// program builds them over its main window. The dialogs that send a request or start an
// upgrade take no Enter or Escape at all, whichever control has the focus, and the Firmware
// Upgrade window's Browse, the default button of its template, is pressed by Space only; DHCP
// Refresh and Group Interval take Enter as their default button and Escape as Cancel.
#include "ui/AllWindows.h"

#include "platform/qt/IpAddressField.h"
#include "ui/ControlIds.h"

#include "ecftool/EcfTool.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace nelumo {
namespace {

using namespace ui;

// What the operator does: a key on a control, or a click on it.
enum class Act { Return, Enter, Escape, Space, Click };

// What follows: nothing at all; the window closes as cancelled, with nothing sent; the
// default button is pressed, which starts the re-join of the group; a file is asked for.
enum class Outcome { Nothing, Closes, PressesDefault, AsksForAFile };

// A control of a window: the window itself (id 0), a control by its id, or one octet of an
// address field.
struct Target {
    int id = 0;
    int octet = -1;
};

struct Case {
    int window;
    std::vector<Target> targets;
    std::vector<Act> acts;
    Outcome outcome;
};

// The main window after its start-up; every case builds the dialogs over it afresh.
struct Program {
    test::TempFolder cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    test::FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> main;

    Program() {
        test::WriteBytes(cfg.file("define.ecf"),
                         ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                         "multicast_interface_on_off=1\nmulticast_timer_flag=0\n"
                                         "strlen_multi_timer=1\nmulticast_timer=0\n"));
        main = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, [this] { return std::make_unique<test::FakeSocket>(shared); },
            cfg.path(), fileDialogs, desktop, clock});
        EXPECT_TRUE(main->OnInitDialog());
    }
};

QWidget* Find(QDialog* window, Target target) {
    if (target.id == 0)
        return window;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property("controlId").toInt() != target.id)
            continue;
        if (target.octet < 0)
            return child;
        auto* field = qobject_cast<IpAddressField*>(child);
        return field ? field->Octet(target.octet) : nullptr;
    }
    return nullptr;
}

// Fills a dialog in as an operator would before pressing anything, so that a button pressed
// by mistake would act on something.
void FillIn(QDialog* window, int templateId) {
    const auto type = [window](int id, const char* text) {
        qobject_cast<QLineEdit*>(Find(window, {id}))->setText(QString::fromLatin1(text));
    };
    switch (templateId) {
    case IDD_CONFIGURATION:
        type(IDC_CONFIG_PASSWORD, "admin");
        type(IDC_CONFIG_SYSTEM_NAME, "edge");
        break;
    case IDD_PASSWORD:
        type(IDC_PASSWORD_NEW, "secret");
        type(IDC_PASSWORD_CONFIRM, "secret");
        type(IDC_PASSWORD_ORIGINAL, "admin");
        break;
    case IDD_DHCP_REFRESH:
        type(IDC_DHCP_PASSWORD, "admin");
        break;
    case IDD_GROUP_INTERVAL:
        type(IDC_GROUP_INTERVAL_VALUE, "120");
        break;
    case IDD_FIRMWARE:
        type(IDC_FIRMWARE_PASSWORD, "admin");
        type(IDC_FIRMWARE_PATH, "/home/operator/firmware/switch-2.10.hex");
        break;
    default:
        break;
    }
}

void Do(QWidget* target, Act act) {
    switch (act) {
    case Act::Return:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case Act::Enter:
        QTest::keyClick(target, Qt::Key_Enter);
        break;
    case Act::Escape:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    case Act::Space:
        QTest::keyClick(target, Qt::Key_Space);
        break;
    case Act::Click:
        qobject_cast<QAbstractButton*>(target)->click();
        break;
    }
}

const char* NameOf(Act act) {
    switch (act) {
    case Act::Return:
        return "Return";
    case Act::Enter:
        return "Enter";
    case Act::Escape:
        return "Escape";
    case Act::Space:
        return "Space";
    case Act::Click:
        return "click";
    }
    return "";
}

TEST(Keys, EnterEscapeAndCancelInEveryWindowThatHasThem) {
    const std::vector<Act> keys = {Act::Return, Act::Enter, Act::Escape};
    const std::vector<Act> enter = {Act::Return, Act::Enter};
    const Case cases[] = {
        {IDD_MAIN, {{}, {IDC_DISCOVERY_LIST}, {IDC_DISCOVER}}, keys, Outcome::Nothing},
        {IDD_CONFIGURATION,
         {{}, {IDC_CONFIG_PASSWORD}, {IDC_CONFIG_SYSTEM_NAME}, {IDC_CONFIG_TRAP, 3}},
         keys,
         Outcome::Nothing},
        {IDD_CONFIGURATION, {{IDC_CONFIG_CANCEL}}, {Act::Click}, Outcome::Closes},
        {IDD_PASSWORD, {{}, {IDC_PASSWORD_NEW}, {IDC_PASSWORD_ORIGINAL}}, keys, Outcome::Nothing},
        {IDD_PASSWORD, {{IDC_PASSWORD_CANCEL}}, {Act::Click}, Outcome::Closes},
        {IDD_DHCP_REFRESH, {{}, {IDC_DHCP_PASSWORD}}, enter, Outcome::PressesDefault},
        {IDD_DHCP_REFRESH, {{}, {IDC_DHCP_PASSWORD}}, {Act::Escape}, Outcome::Closes},
        {IDD_DHCP_REFRESH, {{IDCANCEL}}, {Act::Click}, Outcome::Closes},
        {IDD_GROUP_INTERVAL, {{}, {IDC_GROUP_INTERVAL_VALUE}}, enter, Outcome::PressesDefault},
        {IDD_GROUP_INTERVAL, {{}, {IDC_GROUP_INTERVAL_VALUE}}, {Act::Escape}, Outcome::Closes},
        {IDD_GROUP_INTERVAL, {{IDCANCEL}}, {Act::Click}, Outcome::Closes},
        {IDD_FIRMWARE,
         {{},
          {IDC_FIRMWARE_PASSWORD},
          {IDC_FIRMWARE_PATH},
          {IDC_FIRMWARE_START},
          {IDC_FIRMWARE_BROWSE}},
         keys,
         Outcome::Nothing},
        // Space presses a focused button, Browse included.
        {IDD_FIRMWARE, {{IDC_FIRMWARE_BROWSE}}, {Act::Space}, Outcome::AsksForAFile},
        {IDD_FIRMWARE, {{IDCANCEL}}, {Act::Click}, Outcome::Closes},
    };
    Program program;
    for (const Case& c : cases) {
        for (const Target& t : c.targets) {
            for (const Act act : c.acts) {
                SCOPED_TRACE(testing::Message() << "window " << c.window << ", control " << t.id
                                                << (t.octet >= 0 ? " octet " : "")
                                                << (t.octet >= 0 ? std::to_string(t.octet) : "")
                                                << ", " << NameOf(act));
                test::AllWindows all(*program.main, program.fileDialogs);
                QDialog* window = all.Window(c.window);
                ASSERT_NE(window, nullptr);
                window->show();
                FillIn(window, c.window);
                QWidget* target = Find(window, t);
                ASSERT_NE(target, nullptr);
                const std::vector<uint8_t> settingsFile =
                    test::ReadBytes(program.cfg.file("define.ecf"));
                program.shared.log.clear();
                program.boxes.shown.clear();
                program.fileDialogs.asked.clear();

                Do(target, act);
                EXPECT_EQ(window->isVisible(), c.outcome != Outcome::Closes);
                EXPECT_NE(window->result(), QDialog::Accepted);
                if (c.outcome == Outcome::PressesDefault) {
                    // The window waits for the re-join; what it sends afterwards is the
                    // dialog's own test.
                    ASSERT_FALSE(program.shared.log.empty());
                    EXPECT_EQ(program.shared.log[0].rfind("drop ", 0), 0u);
                    EXPECT_FALSE(window->isEnabled());
                } else {
                    // Nothing re-joined, sent, closed, stored or waiting to happen.
                    program.timers.RunAll();
                    EXPECT_EQ(program.shared.log, std::vector<std::string>{});
                    EXPECT_TRUE(program.boxes.shown.empty());
                    EXPECT_EQ(test::ReadBytes(program.cfg.file("define.ecf")), settingsFile);
                    EXPECT_EQ(program.main->station().settings().multicast_timer, 0);
                }
                EXPECT_EQ(program.fileDialogs.asked.size(),
                          c.outcome == Outcome::AsksForAFile ? 1u : 0u);
                window->hide();
                program.timers.RunAll();
            }
        }
    }
}

} // namespace
} // namespace nelumo
