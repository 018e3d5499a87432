/*
 * Tests the main window headless. Each fixture writes an encoded define.ecf into a temporary
 * folder and builds CPelloraDlg over fake message boxes, timers, file dialogs, desktop, clock and
 * sockets. Every FakeSocket it makes shares one FakeSocket::Shared, whose log records socket calls
 * in order. Start-up runs through OnInitDialog, or through RunMainWindow when the test needs a
 * real event loop. The tests then read the window's menus, columns and controls, and compare the
 * shared log against expected socket sequences and close counts.
 */
#include "app/PelloraDlg.h"

#include "app/PelloraApp.h"
#include "protocol/FieldText.h"

#include "ecftool/EcfTool.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/TempFolder.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace nelumo {
namespace {

using test::FakeSocket;

// Builds the plain settings text that ecftool::Encode turns into define.ecf. Port 5a10 is hex,
// 0x5a10 = 23056, the first port bound in the start-up log. groupFeature fills
// multicast_interface_on_off, so Settings(0) writes "multicast_interface_on_off=0".
std::string Settings(int groupFeature) {
    return "tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\nmulticast_interface_on_off=" +
           std::to_string(groupFeature) +
           "\nmulticast_timer_flag=0\nstrlen_multi_timer=1\nmulticast_timer=0\n";
}

// dialog is declared after the fakes it is given, so it is destroyed before them when the fixture
// goes out of scope.
struct MainWindow {
    test::TempFolder cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> dialog;
    bool started = false;

    explicit MainWindow(const std::string& settings = Settings(1)) {
        shared.failures = {"join "}; // no group to join, as on a real socket
        test::WriteBytes(cfg.file("define.ecf"), ecftool::Encode(settings));
        Start();
    }
    // The bytes are written as they are, not through ecftool::Encode, so reading the settings
    // fails; the next test checks that with bytes that are not ECF at all.
    explicit MainWindow(const std::vector<uint8_t>& damagedSettings) {
        shared.failures = {"join "};
        test::WriteBytes(cfg.file("define.ecf"), damagedSettings);
        Start();
    }
    // The socket factory captures this, so every socket the window opens writes into the fixture's
    // shared log and failure list; started keeps OnInitDialog's result for the tests to assert.
    void Start() {
        dialog = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, [this] { return std::make_unique<FakeSocket>(shared); }, cfg.path(),
            fileDialogs, desktop, clock});
        started = dialog->OnInitDialog();
    }
    // Reads the display-role header text of each column in order, so a missing column shows up as
    // a shorter list.
    std::vector<std::string> Headers(const QtContentList& list) {
        std::vector<std::string> headers;
        const QtContentModel& model = *list.model();
        for (int column = 0; column < model.columnCount(); ++column)
            headers.push_back(
                model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        return headers;
    }
    // Counts the "close" entries in the shared log; the tests expect 3, one for each "open" in the
    // start-up sequence.
    int Closes() const { return int(std::count(shared.log.begin(), shared.log.end(), "close")); }
};

TEST(MainWindow, StartsUpAsTheOperatorExpects) {
    MainWindow w;
    ASSERT_TRUE(w.started);
    EXPECT_TRUE(w.boxes.shown.empty());
    EXPECT_EQ(w.dialog->windowTitle().toStdString(), "Tarvex Nelumo");
    EXPECT_EQ(w.dialog->parts().RefreshSeconds(), 15);
    EXPECT_TRUE(w.dialog->MenuItem(ui::ID_REFRESH_15S)->isChecked());
    EXPECT_FALSE(w.dialog->MenuItem(ui::ID_REFRESH_30S)->isChecked());
    EXPECT_FALSE(w.dialog->Control(ui::IDC_DHCP_REFRESH)->isEnabled());
    EXPECT_TRUE(w.dialog->Control(ui::IDC_DISCOVER)->isEnabled());
    ASSERT_NE(w.dialog->MenuItem(ui::ID_GROUP_INTERVAL), nullptr);
    EXPECT_EQ(w.Headers(w.dialog->discoveryList()),
              (std::vector<std::string>{"MAC Address", "IP Address", "Protocol Version",
                                        "Product Name", "System Name", "DHCP", "Location",
                                        "Trap IP", "Subnet Mask", "Gateway", "Group Interval"}));
    EXPECT_EQ(w.Headers(w.dialog->monitorList()),
              (std::vector<std::string>{"Status", "IP Address", "MAC Address", "Protocol Version",
                                        "Product Name", "System Name", "DHCP", "Location",
                                        "Trap IP", "Subnet Mask", "Gateway", "Group Interval"}));
    // Settings are read before the sockets are made on their ports, in this order.
    EXPECT_EQ(w.shared.log,
              (std::vector<std::string>{"open", "bind 23056", "open", "bind 23062",
                                        "join 239.255.100.200", "open", "bind 23057"}));
}

// With the group feature off, the Group Interval item is absent and both lists lose their last
// column: 11 headers become 10, and 12 become 11.
TEST(MainWindow, WithoutTheGroupFeatureThereIsNoGroupIntervalItemOrColumn) {
    MainWindow w(Settings(0));
    ASSERT_TRUE(w.started);
    EXPECT_EQ(w.dialog->MenuItem(ui::ID_GROUP_INTERVAL), nullptr);
    EXPECT_EQ(w.dialog->discoveryList().ColumnCount(), 10);
    EXPECT_EQ(w.dialog->monitorList().ColumnCount(), 11);
}

// With unreadable settings OnInitDialog fails, the three boxes come in this order, and the sockets
// already opened are still closed, three of them.
TEST(MainWindow, UnreadableSettingsAreReportedAndTheGroupSocketFailureClosesIt) {
    MainWindow w(std::vector<uint8_t>{'n', 'o', 't', ' ', 'e', 'c', 'f'});
    EXPECT_FALSE(w.started);
    std::vector<std::string> texts;
    for (const auto& box : w.boxes.shown)
        texts.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "file error: Define.ecf checksum error.",
                         "Error: This will cause the application to fail.",
                         "Error: Please check your network connection.\nUtility will close."}));
    EXPECT_EQ(w.Closes(), 3); // the sockets that opened are released
}

// Each case builds its own folder and fakes, because the dialog is run through RunMainWindow
// rather than the fixture. A damaged settings file still lets the window show, while a failed
// group join keeps it hidden.
TEST(MainWindow, StartUpRunsBeforeTheWindowShowsAndAFailedStartNeverShowsIt) {
    struct Case {
        const char* name;
        bool settingsDamaged;
        const char* failing;
        bool shown;
    } cases[] = {
        {"a sound start", false, "", true},
        {"damaged settings", true, "", true},
        {"no group socket", false, "join 239.255.100.200", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder cfg;
        test::WriteBytes(cfg.file("define.ecf"), c.settingsDamaged ? std::vector<uint8_t>{'x'}
                                                                   : ecftool::Encode(Settings(1)));
        test::FakeMessageBoxes boxes;
        test::FakeTimers timers;
        test::FakeFileDialogs fileDialogs;
        test::FakeDesktop desktop;
        test::FakeClock clock;
        FakeSocket::Shared shared;
        shared.failures = {c.failing};
        CPelloraDlg dialog(MainWindowServices{
            boxes, timers, [&shared] { return std::make_unique<FakeSocket>(shared); }, cfg.path(),
            fileDialogs, desktop, clock});
        int visibleBoxes = 0;
        // isVisible() adds 0 or 1 per box, so a total of 0 means every start-up box appeared
        // before the window was shown.
        boxes.whileOpen = [&](const MessageBoxRequest&) { visibleBoxes += dialog.isVisible(); };
        bool shown = false;
        // The single shot fires only once an event loop runs, which RunMainWindow starts when the
        // window shows; it records visibility and ends the dialog so RunMainWindow returns.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.done(QDialog::Accepted);
        });
        RunMainWindow(dialog);
        EXPECT_EQ(visibleBoxes, 0);
        EXPECT_EQ(shown, c.shown);
        if (!c.shown) {
            // The timer's step never ran: no window, so no event loop either.
            EXPECT_EQ(boxes.shown.back().text,
                      "Please check your network connection.\nUtility will close.");
        }
    }
}

// The liveness timer must be active and repeating, fire every 5000 ms, and use Qt::PreciseTimer.
TEST(MainWindow, TheLivenessTimerTicksEveryFiveSecondsPrecisely) {
    MainWindow w;
    QTimer* timer = w.dialog->livenessTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(timer->isSingleShot());
}

// A switch is appended straight to the monitor list and selected, so a double-click on its IP cell
// has something to open.
TEST(MainWindow, OnlyTheLeftButtonClicksInTheLists) {
    MainWindow w;
    w.dialog->show();
    QtContentList& monitor = w.dialog->monitorList();
    SwitchRecord record{};
    SetFieldText(record.ipText, "198.51.100.11");
    w.dialog->station().lists().AppendMonitor(record);
    monitor.SetSelected(0, true);
    QWidget* rows = monitor.view()->viewport();
    const QPoint onRow = monitor.view()->visualRect(monitor.model()->index(0, 1)).center();
    QTest::mouseDClick(rows, Qt::RightButton, {}, onRow);
    QTest::mouseDClick(rows, Qt::MiddleButton, {}, onRow);
    // Lets any queued handling of the clicks run before checking that no URL was opened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.desktop.openedUrls.empty());
    QTest::mouseDClick(rows, Qt::LeftButton, {}, onRow);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.desktop.openedUrls, std::vector<std::string>{"http://198.51.100.11"});
}

// Each exit path runs in its own fixture; the close box has no fixed dialog result, so -1 tells
// the loop to skip that check.
TEST(MainWindow, EveryExitReleasesTheSocketsExactlyOnce) {
    struct Case {
        const char* exit;
        int result;
    } cases[] = {{"button", QDialog::Accepted}, {"menu", QDialog::Rejected}, {"close box", -1}};
    for (const Case& c : cases) {
        MainWindow w;
        w.dialog->show();
        // The log is cleared after start-up so only the closes made by the exit and by destruction
        // are counted.
        w.shared.log.clear();
        if (std::string(c.exit) == "button")
            static_cast<QPushButton*>(w.dialog->Control(ui::IDC_EXIT))->click();
        else if (std::string(c.exit) == "menu")
            w.dialog->MenuItem(ui::ID_FILE_EXIT)->trigger();
        else
            w.dialog->close();
        EXPECT_FALSE(w.dialog->isVisible()) << c.exit;
        if (c.result >= 0) {
            EXPECT_EQ(w.dialog->result(), c.result) << c.exit;
        }
        // Destroying the dialog after it has already exited must not close anything again: three
        // closes in total means each socket was closed once.
        w.dialog.reset();
        EXPECT_EQ(w.Closes(), 3) << c.exit;
    }
}

// In Liberation Sans 8 pt a dialog unit is 6 / 4 px across and 12 / 8 px down, each product
// rounded (tests/ui/LookTables.h has every window).
TEST(MainWindow, ControlsSitWhereTheTemplatePutsThem) {
    // Each value is units times the factor, rounded with halves going up: 73 × 6 / 4 = 109.5 gives
    // 110, 12 × 12 / 8 = 18, 367 × 6 / 4 = 550.5 gives 551, and 468 × 6 / 4 = 702.
    MainWindow w;
    QWidget* discover = w.dialog->Control(ui::IDC_DISCOVER);
    QWidget* exit = w.dialog->Control(ui::IDC_EXIT);
    EXPECT_EQ(discover->width(), 110);               // 73 units
    EXPECT_EQ(discover->height(), 18);               // 12 units
    EXPECT_EQ(exit->x(), 551);                       // 367 units
    EXPECT_EQ(exit->y() - discover->y(), 491 - 177); // 327 and 118 units down
    EXPECT_EQ(w.dialog->width(), 702);               // 468 units
    EXPECT_EQ(static_cast<QPushButton*>(discover)->text().toStdString(), "Discover");
    EXPECT_EQ(
        static_cast<QPushButton*>(w.dialog->Control(ui::IDC_ADD_TO_MONITOR))->text().toStdString(),
        "Add to Monitor List");
}

} // namespace
} // namespace nelumo
