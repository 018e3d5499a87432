// "Upgrade firmware" in the real main window: the subnet question is the window's, asked
// before the Firmware Upgrade window opens, and its answer decides whether it opens.
#include "app/PelloraDlg.h"
#include "firmware/qt/Firmware_Upgrade.h"

#include "../UpgradeFixture.h"
#include "ecftool/EcfTool.h"
#include "protocol/FieldText.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/HeaderTag.h"
#include "support/ModalDialogs.h"
#include "support/TempFolder.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace nelumo {
namespace {

const char* const kQuestion = "Warning [warning] No address of this workstation is in the "
                              "switch's subnet.\nThe firmware will probably not reach it.\n"
                              "Upgrade anyway?";

// The main window with one monitored switch, 198.51.100.7, on a workstation with the given
// interfaces.
struct LaunchWindow {
    test::TempFolder cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    // State shared by every FakeSocket the window's socket factory creates.
    test::FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> dialog;

    explicit LaunchWindow(std::vector<LocalInterface> interfaces) {
        shared.failures = {"join "};
        // The settings are written, encoded, into the cfg folder before the window is built, so
        // they are already there when OnInitDialog runs.
        test::WriteBytes(cfg.file("define.ecf"),
                         ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                         "multicast_interface_on_off=1\nmulticast_timer_flag=0\n"
                                         "strlen_multi_timer=1\nmulticast_timer=0\n"));
        // The last service reports the workstation's interfaces: it ignores its int argument,
        // always succeeds and hands back this case's list, so the subnet check sees exactly these
        // addresses.
        dialog = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, [this] { return std::make_unique<test::FakeSocket>(shared); },
            cfg.path(), fileDialogs, desktop, clock, nullptr,
            [interfaces](std::vector<LocalInterface>& out, int&) {
                out = interfaces;
                return true;
            }});
        EXPECT_TRUE(dialog->OnInitDialog());
        DeviceEntry target = test::AnsweredSwitch("02005e000007", "198.51.100.7");
        target.headerTag = test::kTag;
        // The one switch goes into the Monitor List and is selected, so that pressing "Upgrade
        // firmware" has a target.
        dialog->station().lists().AppendMonitor(RecordOf(target));
        dialog->monitorList().SetSelected(0, true);
    }

    // Presses "Upgrade firmware"; returns whether the Firmware Upgrade window opened (it is
    // closed at once).
    bool PressUpgrade() {
        // The handler is registered before the click, because the Firmware Upgrade window is modal
        // and the click only returns once it has closed. It rejects the window at once, and the
        // returned flag records whether the window opened.
        const auto opened = test::WhenModalOpen<CFirmware_Upgrade>(
            [](CFirmware_Upgrade* window) { window->reject(); }, 100);
        static_cast<QPushButton*>(dialog->Control(ui::IDC_UPGRADE_FIRMWARE))->click();
        return *opened;
    }
};

// Three cases: a workstation address in the subnet opens the window without a question, and
// without one the Yes or No answer decides.
TEST(UpgradeLaunch, TheSubnetQuestionIsAskedFirstAndItsAnswerDecides) {
    struct Case {
        const char* name;
        std::vector<LocalInterface> interfaces;
        std::deque<MessageResult> answers;
        std::vector<std::string> boxes;
        bool opens;
    } cases[] = {
        {"an address in the switch's subnet", test::Workstation(), {}, {}, true},
        {"none, and the operator goes on",
         {test::Interface("eth0", "203.0.113.1", "255.255.255.0")},
         {MessageResult::Yes},
         {kQuestion},
         true},
        {"none, and the operator stops",
         {test::Interface("eth0", "203.0.113.1", "255.255.255.0")},
         {MessageResult::No},
         {kQuestion},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so no box, answer or opened window carries over into the
        // next case.
        LaunchWindow w(c.interfaces);
        // The queued answers go to the question; the first case queues none, because no box is
        // expected.
        w.boxes.answers = c.answers;
        EXPECT_EQ(w.PressUpgrade(), c.opens);
        EXPECT_EQ(Shown(w.boxes), c.boxes);
    }
}

} // namespace
} // namespace nelumo
