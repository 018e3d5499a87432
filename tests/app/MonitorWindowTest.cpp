// The monitoring commands of the main window, headless: fake sockets, recorded boxes and
// file dialogs, a fixed clock.
#include "app/PelloraDlg.h"

#include "TrapPicture.h"

#include "ecftool/EcfTool.h"
#include "monitoring/TrapInfoList.h"
#include "monitoring/qt/Trap_Info.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "support/Datagrams.h"
#include "support/FakeAddressPrompt.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"

#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/HeaderTag.h"
#include "support/TempFolder.h"
#include "ui/ControlIds.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include <cstring>
#include <deque>

namespace nelumo {
namespace {

using test::FakeSocket;
using test::kTag;

// Holds the folder by reference, so two Windows built one after the other over the same folder act
// like a restart of the program.
struct Window {
    test::TempFolder& cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    test::FakeAddressPrompt prompt;
    FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> dialog;

    explicit Window(test::TempFolder& folder) : cfg(folder) {
        // The settings are written only when absent, so a second Window keeps the first one's
        // define.ecf.
        if (!std::filesystem::exists(cfg.file("define.ecf")))
            test::WriteBytes(cfg.file("define.ecf"),
                             ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                             "multicast_interface_on_off=1\n"
                                             "multicast_timer_flag=0\nstrlen_multi_timer=1\n"
                                             "multicast_timer=0\n"));
        // The address prompt is handed to the window; AddByHand queues its answers before
        // clicking.
        MainWindowServices services{
            boxes,      timers,      [this] {
                                        return std::make_unique<FakeSocket>(shared); },
            cfg.path(), fileDialogs, desktop,
            clock,      &prompt};
        dialog = std::make_unique<CPelloraDlg>(services);
        EXPECT_TRUE(dialog->OnInitDialog());
    }
    void Click(int id) { static_cast<QPushButton*>(dialog->Control(id))->click(); }
    void AddByHand(const char* dotted) {
        uint32_t a, b, c, d;
        std::sscanf(dotted, "%u.%u.%u.%u", &a, &b, &c, &d);
        prompt.answers.push_back(a << 24 | b << 16 | c << 8 | d);
        Click(ui::IDC_ADD_ITEM);
    }
    // Queues the datagram on the socket at index 2 of the shared sockets, then reads and
    // dispatches it at once, with no event loop needed.
    void Receive(const test::Bytes& datagram, uint32_t sender) {
        ReceivedDatagram d;
        std::memcpy(d.bytes, datagram.data.data(), datagram.data.size());
        d.length = int(datagram.data.size());
        d.sender = sender;
        FakeSocket& unicast = *shared.sockets[2];
        unicast.incoming.push_back(d);
        // What the socket notifier does when a datagram waits.
        dialog->station().dispatcher().ReadAndDispatch(unicast);
    }
    // The boxes shown so far: the window shows what it was told from its event loop.
    std::vector<std::string> BoxTexts() const {
        QCoreApplication::processEvents();
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown)
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
};

test::Bytes Trap(uint8_t last, const std::string& text) {
    test::Bytes b = test::ReplyHeader(CMD_TRAP, kTag, {2, 0, 0x5e, 0, 0, last});
    b.raw({198, 51, 100, last});
    b.data.insert(b.data.end(), text.begin(), text.end());
    return b;
}

TEST(MonitorWindow, TheRefreshTimeMenuKeepsOneCheckMark) {
    test::TempFolder cfg;
    Window w(cfg);
    w.dialog->RunCommand(ui::ID_REFRESH_5MIN);
    EXPECT_EQ(w.dialog->parts().RefreshSeconds(), 300);
    for (int id :
         {ui::ID_REFRESH_15S, ui::ID_REFRESH_30S, ui::ID_REFRESH_1MIN, ui::ID_REFRESH_2MIN})
        EXPECT_FALSE(w.dialog->MenuItem(id)->isChecked()) << id;
    EXPECT_TRUE(w.dialog->MenuItem(ui::ID_REFRESH_5MIN)->isChecked());
    // Choosing the checked item again must leave it checked, not toggle it off.
    w.dialog->RunCommand(ui::ID_REFRESH_5MIN);
    EXPECT_TRUE(w.dialog->MenuItem(ui::ID_REFRESH_5MIN)->isChecked());
    EXPECT_EQ(w.dialog->parts().RefreshSeconds(), 300);
    w.dialog->RunCommand(ui::ID_REFRESH_1MIN);
    EXPECT_EQ(w.dialog->parts().RefreshSeconds(), 60);
}

TEST(MonitorWindow, TheListComesBackFromMonitorCfgAfterARestart) {
    test::TempFolder cfg;
    std::vector<DeviceEntry> saved;
    {
        Window w(cfg);
        w.AddByHand("198.51.100.11");
        w.AddByHand("198.51.100.12");
        // The first switch answers with its names and a password attribute.
        test::Bytes reply = test::ReplyHeader(6, kTag, {2, 0, 0x5e, 0, 0, 11});
        reply.text(1, "NL-508").text(2, "core").text(9, "secret");
        w.Receive(reply, 0xC633640B);
        // Column 5 of the monitor list is System Name, after Status, IP, MAC, Protocol Version and
        // Product Name.
        ASSERT_EQ(w.dialog->monitorList().Text(0, 5), "core");
        w.dialog->RunCommand(ui::ID_MONITOR_SAVE);
        // BoxTexts() is only evaluated when the check fails, and then shows the first unexpected
        // box.
        EXPECT_TRUE(w.boxes.shown.empty()) << w.BoxTexts().front();
        // The entries are copied before exit, so the comparison after the restart uses what was in
        // memory when the list was saved.
        for (const int slot : {0, 1})
            saved.push_back(EntryOf(w.dialog->station().tables().monitorTable[slot]));
        // Exiting releases the sockets, so the second Window can bind the same ports.
        w.dialog->RunCommand(ui::ID_FILE_EXIT);
    }
    const auto file = test::ReadBytes(cfg.file("monitor.cfg"));
    // The file holds exactly the two saved records and nothing else.
    ASSERT_EQ(file.size(), 2 * sizeof(DeviceEntry));
    Window again(cfg);
    ASSERT_EQ(again.dialog->monitorList().RowCount(), 2);
    EXPECT_EQ(again.dialog->monitorList().Text(1, 1), "198.51.100.12");
    for (size_t i = 0; i < 2; ++i) {
        DeviceEntry expected = saved[i];
        DeviceEntry loaded;
        {
            // The poll thread is already counting requests on these entries.
            std::lock_guard lock(again.dialog->station().tables().monitorLock);
            loaded = EntryOf(again.dialog->station().tables().monitorTable[int(i)]);
        }
        // Apart from the liveness fields, which loading and polling set, the records are
        // the saved ones; the file holds no password.
        expected.rowState = loaded.rowState;
        expected.answered = loaded.answered;
        expected.unansweredCount = loaded.unansweredCount;
        std::memset(expected.password, 0, sizeof expected.password);
        EXPECT_EQ(std::memcmp(&expected, &loaded, sizeof expected), 0) << "record " << i;
        // Each record in the file starts 340 bytes after the previous one, and its first 296 bytes
        // must equal the expected record with the password zeroed.
        EXPECT_EQ(std::memcmp(file.data() + i * 340, &expected, 296), 0) << "record " << i;
    }
    // Loading the file just saved refuses every record, one message each.
    again.fileDialogs.answers.push_back(cfg.file("monitor.cfg"));
    again.dialog->RunCommand(ui::ID_MONITOR_LOAD);
    // Both records duplicate IPs already listed, so each is refused with its own warning and the
    // row count stays 2.
    EXPECT_EQ(again.BoxTexts(),
              (std::vector<std::string>{"Warning: Duplicate IP address in Monitor List.",
                                        "Warning: Duplicate IP address in Monitor List."}));
    EXPECT_EQ(again.dialog->monitorList().RowCount(), 2);
}

// A file of 341 bytes is refused whole at start-up: one error box and no rows, rather than a
// partly read list.
TEST(MonitorWindow, AFileOfTheWrongSizeGivesAnEmptyList) {
    test::TempFolder cfg;
    test::WriteBytes(cfg.file("monitor.cfg"), std::vector<uint8_t>(341, 1));
    Window w(cfg);
    EXPECT_EQ(w.BoxTexts(), std::vector<std::string>{"Error: Invalid configuration file."});
    EXPECT_EQ(w.dialog->monitorList().RowCount(), 0);
}

TEST(MonitorWindow, TrapsFromMonitoredSwitchesAreLoggedStoredAndLightTheIndicator) {
    test::TempFolder cfg;
    Window w(cfg);
    EXPECT_EQ(test::TrapPicture(*w.dialog), 130);
    w.AddByHand("198.51.100.11");
    w.Receive(Trap(12, "not monitored"), 0xC633640C);
    EXPECT_EQ(test::TrapPicture(*w.dialog), 130);
    EXPECT_EQ(w.dialog->station().trapStore().trapCount, 0);
    w.Receive(Trap(11, "link 3 down"), 0xC633640B);
    EXPECT_EQ(test::TrapPicture(*w.dialog), 131);
    EXPECT_EQ(w.dialog->station().trapStore().trapCount, 1);
    // The log is flushed before it is read, and its line carries the fake clock's fixed time and
    // ends in CRLF.
    w.dialog->station().eventLog().Flush();
    const auto log = test::ReadBytes(cfg.file("syslog.log"));
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "07/04/2006 18:05:09 198.51.100.11 Trap :link 3 down\r\n");
    // The window lists it unread; opening it puts the indicator back.
    w.dialog->station().trapStore().OnViewTrap();
    // The trap window is built directly from the trap store, so its single row can be read without
    // opening it modally.
    CTrap_Info window(w.dialog.get(), w.dialog->station().trapStore(), {});
    ASSERT_EQ(window.list().RowCount(), 1);
    EXPECT_EQ(window.list().Text(0, 1), "07/04/2006 18:05:09");
    EXPECT_EQ(window.list().Text(0, 2), "198.51.100.11");
    EXPECT_EQ(window.list().Text(0, 3), "link 3 down");
    EXPECT_EQ(window.list().Image(0), 0);
    EXPECT_EQ(test::TrapPicture(*w.dialog), 130);
}

TEST(MonitorWindow, ViewLogHandsTheLogToTheDesktopAndClearLogEmptiesIt) {
    test::TempFolder cfg;
    Window w(cfg);
    w.dialog->RunCommand(ui::ID_VIEW_LOG);
    EXPECT_EQ(w.desktop.openedFiles, std::vector<std::string>{cfg.file("syslog.log")});
    // The log is given content first, so an empty file afterwards shows that Clear Log truncated
    // it rather than leaving it as it was.
    test::WriteBytes(cfg.file("syslog.log"), {'x', '\r', '\n'});
    w.dialog->RunCommand(ui::ID_CLEAR_LOG);
    EXPECT_TRUE(std::filesystem::exists(cfg.file("syslog.log")));
    EXPECT_EQ(std::filesystem::file_size(cfg.file("syslog.log")), 0u);
    EXPECT_TRUE(w.boxes.shown.empty());
}

} // namespace
} // namespace nelumo

namespace nelumo {
namespace {

TEST(MonitorWindow, ListCommandsReachTheirHandlers) {
    test::TempFolder cfg;
    Window w(cfg);
    w.AddByHand("198.51.100.2");
    w.AddByHand("198.51.100.10");
    QtContentList& monitor = w.dialog->monitorList();
    // A click on the "IP Address" header sorts, descending first, in byte order.
    Q_EMIT monitor.view()->header()->sectionClicked(1);
    // Descending by text bytes: ".2" ends in 0x32 and ".10" continues with 0x31, so ".2" sorts
    // above ".10".
    EXPECT_EQ(monitor.Text(0, 1), "198.51.100.2");
    // The second click reverses the order, ascending, which puts ".10" first.
    Q_EMIT monitor.view()->header()->sectionClicked(1);
    EXPECT_EQ(monitor.Text(0, 1), "198.51.100.10");
    // "Access web" opens the selected switch's address in the browser.
    monitor.SetSelected(1, true);
    w.Click(ui::IDC_ACCESS_WEB);
    EXPECT_EQ(w.desktop.openedUrls, std::vector<std::string>{"http://198.51.100.2"});
    // "Delete item" asks first, then removes the selected switch.
    w.Click(ui::IDC_DELETE_ITEM);
    // The confirmation box is recorded and answered by the fakes, and the selected row is then
    // deleted.
    EXPECT_EQ(w.BoxTexts(), std::vector<std::string>{"Warning: Delete entry?"});
    ASSERT_EQ(monitor.RowCount(), 1);
    EXPECT_EQ(monitor.Text(0, 1), "198.51.100.10");
    // The backing monitor table is compacted too: slot 0 now holds the remaining switch, not only
    // the visible row.
    EXPECT_EQ(FieldText(w.dialog->station().tables().monitorTable[0].ipText), "198.51.100.10");
}

} // namespace
} // namespace nelumo
