// The device dialogs with the real main window against simulated switches in the test LAN:
// what a switch receives, what it answers and what the operator sees.
#include "LabFixture.h"

#include "config/qt/Change_Password.h"
#include "config/qt/Configuration_Set.h"
#include "config/qt/DHCP_Refresh.h"
#include "config/qt/GroupTimer.h"

#include "ecftool/EcfTool.h"
#include "protocol/Commands.h"
#include "support/EventLoopWait.h"
#include "support/Hex.h"
#include "support/ListHelpers.h"
#include "support/ModalDialogs.h"
#include "support/RequestText.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <sstream>

namespace nelumo {
namespace {

using test::AddressItem;
using test::Hex;
using test::kProductItem;
using test::LowerHex;
using test::ReadBytes;
using test::SetHeader;
using test::TextItem;
using test::WhenModalOpen;

// Fixture: the lab window plus helpers that act as the operator does, by clicks and modal dialogs.
// The helpers also ask the lab agent, through Control, what the simulated switches took, answered
// and counted.
struct LabConfig : test::LabWindow {
    // The same window anew on the same cfg folder, as at the program's next start.
    void Restart() {
        // The old window is destroyed before the new one is made, so the two never run side by
        // side on the same services and folder.
        dialog.reset();
        dialog = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, &UdpSocket::Create, cfg.path(), fileDialogs, desktop, clock, &prompt});
        // Timers are bound to the new window, since the old one is gone.
        timers.SetContext(dialog.get());
        // ASSERT stops here if the start fails, because later checks read the new window's
        // settings and lists.
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    // Every switch of tests/data/lab/config.conf.
    const std::vector<std::string> kSwitches{"198.51.100.41", "198.51.100.42", "198.51.100.45",
                                             "198.51.100.46", "198.51.100.47", "198.51.100.48"};

    void DiscoverAll() {
        Discover();
        // At least six rows: one for each entry of kSwitches.
        ASSERT_TRUE(Settle([&] { return dialog->discoveryList().RowCount() >= 6; }));
    }
    // A new discovery (as a press of Discover does, also under an open dialog) to which only
    // the given switches answer: the Discovery List and its table are refilled with them.
    void RediscoverOnly(const std::vector<std::string>& answering) {
        std::vector<std::string> silenced;
        for (const std::string& ip : kSwitches)
            if (std::find(answering.begin(), answering.end(), ip) == answering.end())
                silenced.push_back(ip);
        for (const std::string& ip : silenced)
            ASSERT_EQ(Control({"silent", QString::fromStdString(ip)}), "ok");
        dialog->station().discovery().OnDiscover({});
        // EXPECT rather than ASSERT, so the silenced switches are made to answer again even if the
        // list never settles.
        EXPECT_TRUE(Settle([&] {
            return dialog->discoveryList().RowCount() == int(answering.size()) &&
                   std::all_of(answering.begin(), answering.end(),
                               [&](const std::string& ip) { return DiscoveryRow(ip) >= 0; });
        }));
        // Once restored, later discoveries get all six answers again.
        for (const std::string& ip : silenced)
            ASSERT_EQ(Control({"answer", QString::fromStdString(ip)}), "ok");
    }
    int MonitorRow(const std::string& ip) {
        // Column 1 holds the address. The result is -1 when no row has it, which ClickRow's check
        // turns into a failure.
        for (int row = 0; row < dialog->monitorList().RowCount(); ++row)
            if (dialog->monitorList().Text(row, 1) == ip)
                return row;
        return -1;
    }
    // The operator's click on a row: it selects that row alone, and the other list's
    // selection goes.
    void ClickRow(QtContentList& list, int row) {
        ASSERT_GE(row, 0);
        // The centre of the row's column 1 cell, in viewport coordinates, which is where the click
        // lands.
        const QPoint onRow = list.view()->visualRect(list.model()->index(row, 1)).center();
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, onRow);
        // Lets the selection handlers run before the next step reads the selection.
        QCoreApplication::processEvents();
    }
    void SelectMonitored(const std::string& ip) { ClickRow(dialog->monitorList(), MonitorRow(ip)); }
    void SelectDiscovered(const std::string& ip) {
        ClickRow(dialog->discoveryList(), DiscoveryRow(ip));
    }
    // Moves a discovered switch to the Monitor List and selects it there.
    void MonitorAndSelect(const std::string& ip) {
        SelectDiscovered(ip);
        Click(ui::IDC_ADD_TO_MONITOR);
        // The row is looked up again, since the row number in the Monitor List is not the one in
        // the Discovery List.
        SelectMonitored(ip);
    }

    // Opens a modal dialog of type T, lets fill do what the operator does there, then presses
    // the dialog's button `press`. A dialog that stays open (its input refused) is cancelled
    // after a while.
    template <typename T>
    void InDialog(const std::function<void()>& open, const std::function<void(T*)>& fill,
                  int press) {
        // The callback runs once the dialog is open, with fill and press copied into it.
        // CancelIfStillOpen is armed before the press, so a press that leaves the dialog open ends
        // in a cancel after 5000 ms rather than a hang.
        auto ran = WhenModalOpen<T>([fill, press](T* d) {
            fill(d);
            test::CancelIfStillOpen(d, 5000);
            d->template Get<QAbstractButton>(press)->click();
        });
        open();
        // Checked after open() returns: a dialog that never opened leaves ran false.
        EXPECT_TRUE(*ran) << "the dialog did not open";
    }
    void Configure(const std::function<void(CConfiguration_Set*)>& fill) {
        // Opened with the Configure button and closed with the dialog's Set button.
        InDialog<CConfiguration_Set>([this] { Click(ui::IDC_CONFIGURE); }, fill,
                                     ui::IDC_CONFIG_SET);
    }

    int Shown(const std::string& text) {
        // Counts the boxes with exactly this text, whatever their type.
        return int(std::count_if(boxes.shown.begin(), boxes.shown.end(),
                                 [&](const MessageBoxRequest& box) { return box.text == text; }));
    }
    bool WaitForBox(const std::string& text, int count = 1) {
        // count lets a caller wait for one more box while earlier ones stay in the list, as the
        // two-round test does with round + 1.
        return Settle([&] { return Shown(text) >= count; });
    }
    // The last request a switch took (of one command), as lowercase hex.
    std::string LastRequest(const std::string& ip, int command) {
        const std::string answer =
            Control({"last-request", QString::fromStdString(ip), QString::number(command)});
        // The agent answers "ok " followed by the hex. Any other answer, such as an "error: ..."
        // text, is returned whole so that a failed comparison shows it.
        return answer.rfind("ok ", 0) == 0 ? answer.substr(3) : answer;
    }
    // One counter of the agent's stats line.
    int Stat(const std::string& key) {
        // The stats line is made of key=value words. The first word starting with the key and "="
        // gives the number, so "set-unicast=4" reads as 4.
        std::istringstream words(Control({"stats"}));
        for (std::string word; words >> word;)
            if (word.rfind(key + "=", 0) == 0)
                return std::stoi(word.substr(key.size() + 1));
        // A missing key fails the test; -1 is returned only so that the caller can go on.
        ADD_FAILURE() << "no " << key << " in the agent's stats";
        return -1;
    }
};

// Types into the dialog's line edit with that control id, as the operator would.
void Type(CConfiguration_Set* d, int id, const char* text) {
    d->Get<QLineEdit>(id)->setText(text);
}

TEST_F(LabConfig, AMonitoredSwitchIsConfiguredByItsAddress) {
    DiscoverAll();
    MonitorAndSelect("198.51.100.41");
    // Read before the dialog, so the check below sees exactly one unicast request for this set.
    const int unicastBefore = Stat("set-unicast");
    Configure([](CConfiguration_Set* d) {
        Type(d, ui::IDC_CONFIG_PASSWORD, "admin");
        Type(d, ui::IDC_CONFIG_SYSTEM_NAME, "core-41");
    });
    ASSERT_TRUE(WaitForBox("Set successful"));
    EXPECT_EQ(test::Shown(boxes),
              std::vector<std::string>{"Information [information] Set successful"});
    EXPECT_EQ(Stat("set-unicast"), unicastBefore + 1);
    // The switch's MAC, which the request header carries.
    const char* mac = "02 4e 4c 00 02 41";
    // The header, password item 9, product item, name item 2, location item 3, address items 4, 6
    // and 7, mask item 5, and a last item written out in full. The location "lab" is not typed
    // here, yet it is sent too.
    EXPECT_EQ(
        LastRequest("198.51.100.41", CMD_SET_UNICAST),
        LowerHex(Hex(SetHeader(CMD_SET_UNICAST, mac, 0) + TextItem(9, "admin") + kProductItem +
                     TextItem(2, "core-41") + TextItem(3, "lab") + AddressItem(4, "c6 33 64 29") +
                     AddressItem(6, "c6 33 64 01") + AddressItem(7, "c6 33 64 01") +
                     AddressItem(5, "ff ff ff 00") + "00 16 00 08 00 00 01 2c")));
    // Column 5 of the Monitor List shows the new system name once the set has succeeded.
    EXPECT_EQ(dialog->monitorList().Text(MonitorRow("198.51.100.41"), 5), "core-41");

    // A wrong password: the switch refuses, and says why.
    boxes.shown.clear();
    SelectMonitored("198.51.100.41");
    Configure([](CConfiguration_Set* d) {
        Type(d, ui::IDC_CONFIG_PASSWORD, "wrong");
        Type(d, ui::IDC_CONFIG_SYSTEM_NAME, "refused");
    });
    ASSERT_TRUE(WaitForBox("Password error."));
    EXPECT_EQ(test::Shown(boxes), std::vector<std::string>{"Error [error] Password error."});
    // The refused set leaves the shown name as it was.
    EXPECT_EQ(dialog->monitorList().Text(MonitorRow("198.51.100.41"), 5), "core-41");

    // DHCP turned on: the switch is sent no address, mask or gateway.
    boxes.shown.clear();
    SelectMonitored("198.51.100.41");
    Configure([](CConfiguration_Set* d) {
        Type(d, ui::IDC_CONFIG_PASSWORD, "admin");
        // The operator only turns DHCP on. Address item 4, item 6 and mask item 5 go out as zeros,
        // item 7 keeps its value, and item 10 is added before the last item.
        d->Get<QRadioButton>(ui::IDC_CONFIG_DHCP_ENABLE)->click();
    });
    ASSERT_TRUE(WaitForBox("Set successful"));
    // Only the one success box is shown.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(LastRequest("198.51.100.41", CMD_SET_UNICAST),
              LowerHex(Hex(SetHeader(CMD_SET_UNICAST, mac, 0) + TextItem(9, "admin") +
                           kProductItem + TextItem(2, "core-41") + TextItem(3, "lab") +
                           AddressItem(4, "00 00 00 00") + AddressItem(6, "00 00 00 00") +
                           AddressItem(7, "c6 33 64 01") + AddressItem(5, "00 00 00 00") +
                           "00 0a 00 06 00 01 " + "00 16 00 08 00 00 01 2c")));
    // The pretend DHCP server hands out the same address.
    const int after = MonitorRow("198.51.100.41");
    ASSERT_GE(after, 0);
    // The row is found again by the same address, and column 6 now shows DHCP as on.
    EXPECT_EQ(dialog->monitorList().Text(after, 6), "enable");
}

TEST_F(LabConfig, ADiscoveredSwitchIsConfiguredByBroadcastAndGroup) {
    DiscoverAll();
    const char* mac = "02 4e 4c 00 02 42";
    // Two rounds on the same switch show the sequence counter moving from one request to the next.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SelectDiscovered("198.51.100.42");
        // Read before each set, so exactly two broadcast copies are counted for it.
        const int broadcastBefore = Stat("set-broadcast");
        const std::string name = round == 0 ? "core-42" : "core-42b";
        Configure([name](CConfiguration_Set* d) {
            Type(d, ui::IDC_CONFIG_PASSWORD, "admin");
            Type(d, ui::IDC_CONFIG_SYSTEM_NAME, name.c_str());
        });
        // round + 1 boxes, since round 0's box stays in the list.
        ASSERT_TRUE(WaitForBox("Set successful", round + 1));
        // Both copies were answered; the second answer is not taken for a second success.
        EXPECT_TRUE(Settle([&] { return Stat("set-broadcast") >= broadcastBefore + 2; }));
        // Settle waits for at least two copies; this line then checks that no third was counted.
        EXPECT_EQ(Stat("set-broadcast"), broadcastBefore + 2);
        EXPECT_EQ(Shown("Set successful"), round + 1);
        EXPECT_EQ(boxes.shown.size(), size_t(round + 1));
        // Each request carries the counter as the previous reply left it.
        EXPECT_EQ(dialog->station().protocolState().SequenceCounter(), round + 1);
        EXPECT_EQ(LastRequest("198.51.100.42", CMD_SET_BROADCAST),
                  LowerHex(Hex(SetHeader(CMD_SET_BROADCAST, mac, round) + TextItem(9, "admin") +
                               kProductItem + TextItem(2, name) + TextItem(3, "lab") +
                               AddressItem(4, "c6 33 64 2a") + AddressItem(6, "c6 33 64 01") +
                               AddressItem(7, "c6 33 64 01") + AddressItem(5, "ff ff ff 00") +
                               "00 16 00 08 00 00 00 78")));
        // Column 4 of the Discovery List shows the name just set.
        EXPECT_EQ(dialog->discoveryList().Text(DiscoveryRow("198.51.100.42"), 4), name);
    }
}

TEST_F(LabConfig, ANewPasswordIsTheOneThatCountsNext) {
    DiscoverAll();
    MonitorAndSelect("198.51.100.45");
    InDialog<CChange_Password>([this] { Click(ui::IDC_CHANGE_PASSWORD); },
                               [](CChange_Password* d) {
                                   d->Get<QLineEdit>(ui::IDC_PASSWORD_NEW)->setText("n3w-pass");
                                   d->Get<QLineEdit>(ui::IDC_PASSWORD_CONFIRM)->setText("n3w-pass");
                                   d->Get<QLineEdit>(ui::IDC_PASSWORD_ORIGINAL)->setText("admin");
                               },
                               ui::IDC_PASSWORD_SET);
    ASSERT_TRUE(WaitForBox("Set successful"));
    // A password change sends only the original password as item 9 and the new one as item 8, by
    // unicast to the monitored switch.
    EXPECT_EQ(LastRequest("198.51.100.45", CMD_SET_UNICAST),
              LowerHex(Hex(SetHeader(CMD_SET_UNICAST, "02 4e 4c 00 02 45", 0) +
                           TextItem(9, "admin") + TextItem(8, "n3w-pass"))));

    SelectMonitored("198.51.100.45");
    // The next set is accepted with the new password, so the switch now checks against it.
    Configure([](CConfiguration_Set* d) {
        Type(d, ui::IDC_CONFIG_PASSWORD, "n3w-pass");
        Type(d, ui::IDC_CONFIG_LOCATION, "bench");
    });
    ASSERT_TRUE(WaitForBox("Set successful", 2));
    EXPECT_EQ(test::Shown(boxes),
              (std::vector<std::string>{"Information [information] Set successful",
                                        "Information [information] Set successful"}));
    // Column 7 of the Monitor List shows the location just set.
    EXPECT_EQ(dialog->monitorList().Text(MonitorRow("198.51.100.45"), 7), "bench");
}

TEST_F(LabConfig, AFailedDhcpRefreshIsShownAndItsAnswerStillUpdatesTheRow) {
    DiscoverAll();
    SelectDiscovered("198.51.100.46");
    // The refresh button is enabled for a switch selected in the Discovery List.
    ASSERT_TRUE(dialog->Control(ui::IDC_DHCP_REFRESH)->isEnabled());
    // The switch's name changes behind the program's back; only the refresh's answer tells.
    ASSERT_EQ(Control({"set", "198.51.100.46", "name", "renamed-46"}), "ok");
    InDialog<CDHCP_Refresh>(
        [this] { Click(ui::IDC_DHCP_REFRESH); },
        [](CDHCP_Refresh* d) { d->Get<QLineEdit>(ui::IDC_DHCP_PASSWORD)->setText("admin"); },
        ui::IDC_DHCP_APPLY);
    ASSERT_TRUE(WaitForBox("Dhcp refresh fail"));
    EXPECT_EQ(test::Shown(boxes), std::vector<std::string>{"Error [error] Dhcp refresh fail"});
    // The refresh goes by broadcast, with SetHeader's last argument true. It carries the name the
    // program already knew, edge-46, and an empty location, not the name set on the switch.
    EXPECT_EQ(LastRequest("198.51.100.46", CMD_SET_BROADCAST),
              LowerHex(Hex(SetHeader(CMD_SET_BROADCAST, "02 4e 4c 00 02 46", 0, true) +
                           TextItem(9, "admin") + kProductItem + TextItem(2, "edge-46") +
                           TextItem(3, "") + AddressItem(4, "00 00 00 00") +
                           AddressItem(6, "00 00 00 00") + AddressItem(7, "c6 33 64 01") +
                           AddressItem(5, "00 00 00 00") + "00 0a 00 06 00 01")));
    // Although the refresh failed, column 4 now shows the name from the switch's answer.
    EXPECT_EQ(dialog->discoveryList().Text(DiscoveryRow("198.51.100.46"), 4), "renamed-46");
}

// The dialogs name their switch by its identity: the Discovery List refilled while a dialog is
// open moves the chosen switch to another row and slot, and its request still goes to it; a
// switch no longer listed gets nothing, and the operator is told.
TEST_F(LabConfig, DialogsSendToTheSwitchChosenOrToNone) {
    const std::string chosen = "198.51.100.48", gone = "198.51.100.47";
    const char* chosenMac = "02 4e 4c 00 02 48";
    // Opens a dialog by its button. While the dialog is open, it rediscovers so that only refill
    // answers, then fills the dialog and presses. The dialog is cancelled after 3000 ms if it
    // stays open.
    const auto inDialog = [this](int button, const std::function<void(TemplateDialog*)>& fill,
                                 int press, const std::string& refill) {
        auto ran = WhenModalOpen<TemplateDialog>([=, this](TemplateDialog* d) {
            RediscoverOnly({refill});
            fill(d);
            test::CancelIfStillOpen(d, 3000);
            d->Get<QAbstractButton>(press)->click();
        });
        Click(button);
        EXPECT_TRUE(*ran) << "the dialog did not open";
    };
    const auto configure = [](TemplateDialog* d) {
        d->Get<QLineEdit>(ui::IDC_CONFIG_PASSWORD)->setText("admin");
        d->Get<QLineEdit>(ui::IDC_CONFIG_SYSTEM_NAME)->setText("moved-48");
    };
    const auto refresh = [](TemplateDialog* d) {
        d->Get<QLineEdit>(ui::IDC_DHCP_PASSWORD)->setText("admin");
    };
    const auto password = [](TemplateDialog* d) {
        d->Get<QLineEdit>(ui::IDC_PASSWORD_NEW)->setText("n3w");
        d->Get<QLineEdit>(ui::IDC_PASSWORD_CONFIRM)->setText("n3w");
        d->Get<QLineEdit>(ui::IDC_PASSWORD_ORIGINAL)->setText("admin");
    };
    const struct {
        const char* name;
        int button, press;
        std::function<void(TemplateDialog*)> fill;
        std::string request; // what the chosen switch receives after the header
    } dialogs[] = {
        {"Configuration setting", ui::IDC_CONFIGURE, ui::IDC_CONFIG_SET, configure,
         TextItem(9, "admin") + kProductItem + TextItem(2, "moved-48") + TextItem(3, "") +
             AddressItem(4, "c6 33 64 30") + AddressItem(6, "c6 33 64 01") +
             AddressItem(7, "c6 33 64 01") + AddressItem(5, "ff ff ff 00")},
        {"DHCP Refresh", ui::IDC_DHCP_REFRESH, ui::IDC_DHCP_APPLY, refresh,
         TextItem(9, "admin") + kProductItem + TextItem(2, "moved-48") + TextItem(3, "") +
             AddressItem(4, "00 00 00 00") + AddressItem(6, "00 00 00 00") +
             AddressItem(7, "c6 33 64 01") + AddressItem(5, "00 00 00 00") + "00 0a 00 06 00 01"},
        {"Password_change", ui::IDC_CHANGE_PASSWORD, ui::IDC_PASSWORD_SET, password,
         TextItem(9, "admin") + TextItem(8, "n3w")},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // The chosen switch answers alone: it moves to slot 0 of the refilled table.
        boxes.shown.clear();
        DiscoverAll();
        SelectDiscovered(chosen);
        // A pointer into the discovery table, used to see that the refill moves the switch.
        const SwitchRecord* before = DiscoverySlot(chosen);
        ASSERT_NE(before, nullptr);
        // Answering alone, the switch moves to slot 0.
        ASSERT_NE(before, &dialog->station().tables().discoveryTable[0]);
        // Read before the dialog, since the request carries the counter as it stands when sent.
        const uint16_t sequence = dialog->station().protocolState().SequenceCounter();
        inDialog(d.button, d.fill, d.press, chosen);
        ASSERT_TRUE(WaitForBox("Set successful"));
        EXPECT_EQ(test::Shown(boxes),
                  std::vector<std::string>{"Information [information] Set successful"});
        EXPECT_EQ(LastRequest(chosen, CMD_SET_BROADCAST),
                  LowerHex(Hex(SetHeader(CMD_SET_BROADCAST, chosenMac, sequence,
                                         d.button == ui::IDC_DHCP_REFRESH) +
                               d.request)));
        // The switch left out of the refill got no request with command 3.
        EXPECT_EQ(Control({"last-request", QString::fromStdString(gone), "3"}),
                  "error: " + gone + " has taken no request with command 3");

        // The switch chosen has left the list by the time Set is pressed.
        boxes.shown.clear();
        // This time gone is selected, and the refill inside the dialog leaves only chosen, so the
        // selected switch has left the list by the time Set is pressed.
        DiscoverAll();
        SelectDiscovered(gone);
        const int broadcastBefore = Stat("set-broadcast");
        inDialog(d.button, d.fill, d.press, chosen);
        EXPECT_EQ(test::Shown(boxes),
                  std::vector<std::string>{"Error [error] The switch is no longer in the "
                                           "Discovery List.\nNothing was sent."});
        // No broadcast was counted, so nothing went out.
        EXPECT_EQ(Stat("set-broadcast"), broadcastBefore);
        EXPECT_EQ(Control({"last-request", QString::fromStdString(gone), "3"}),
                  "error: " + gone + " has taken no request with command 3");
    }
}

TEST_F(LabConfig, TheGroupIntervalIsStoredAndReadAtTheNextStart) {
    const std::vector<uint8_t> shipped = ReadBytes(cfg.file("define.ecf"));
    std::string plain;
    ASSERT_TRUE(ecftool::Decode(shipped, plain));
    // Everything before the timer entries, which the checks below expect to stay as shipped.
    const std::string kept = plain.substr(0, plain.find("multicast_timer_flag="));
    // Entries 1 to 4 with their CR LF line ends, as on disk.
    const size_t keptBytes = kept.size() + size_t(std::count(kept.begin(), kept.end(), '\n'));
    struct Case {
        const char* typed;
        const char* entries;
        int flag, interval;
    } cases[] = {
        {"120", "multicast_timer_flag=1\nstrlen_multi_timer=3\nmulticast_timer=120\n", 1, 120},
        {"0", "multicast_timer_flag=0\nstrlen_multi_timer=1\nmulticast_timer=0\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Opened by its menu command rather than by a button.
        InDialog<CGroupTimer>([this] { dialog->RunCommand(ui::ID_GROUP_INTERVAL); },
                              [&c](CGroupTimer* d) {
                                  d->Get<QLineEdit>(ui::IDC_GROUP_INTERVAL_VALUE)->setText(c.typed);
                              },
                              ui::IDOK);
        // Storing the interval shows no message box.
        EXPECT_TRUE(boxes.shown.empty());
        const std::vector<uint8_t> stored = ReadBytes(cfg.file("define.ecf"));
        // A kept text of 100 characters in 4 lines takes 104 bytes on disk, and the stored file
        // must hold at least that much before its first bytes are compared.
        ASSERT_GE(stored.size(), keptBytes);
        // The encoded bytes of the untouched entries match the shipped file byte for byte.
        EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + long(keptBytes)),
                  std::vector<uint8_t>(shipped.begin(), shipped.begin() + long(keptBytes)));
        std::string now;
        ASSERT_TRUE(ecftool::Decode(stored, now));
        // The plain text is the kept part followed by exactly the case's three entries.
        EXPECT_EQ(now, kept + c.entries);
        // The new window reads the file back: its settings show the flag and interval, and the
        // header tag is read as well.
        Restart();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(dialog->station().settings().multicast_timer_flag, c.flag);
        EXPECT_EQ(dialog->station().settings().multicast_timer, c.interval);
        EXPECT_EQ(dialog->station().settings().headerTag, 0x4e4c4d4fu);
    }
}

// The membership reports the lab's capture holds once it holds at least `atLeast`: the ms of
// each arrival. Every one is a version 1 report for 239.255.100.200 from the workstation.
std::vector<long long> CapturedReports(LabConfig& lab, int atLeast) {
    std::string answer;
    // Polled every 250 ms for up to 30 s. The answer is "ok" and the count, then each report's
    // arrival ms, source and hex.
    const auto captured = [&] {
        answer = lab.Control({"igmp-reports"});
        return answer.rfind("ok ", 0) == 0 && std::stoi(answer.substr(3)) >= atLeast;
    };
    EXPECT_TRUE(test::WaitUntil(captured, 30000, 250)) << answer;
    std::istringstream words(answer);
    std::string ok;
    int count = 0;
    words >> ok >> count;
    EXPECT_EQ(ok, "ok") << answer;
    std::vector<long long> arrivals;
    for (int i = 0; i < count; ++i) {
        long long ms = 0;
        std::string source, hex;
        words >> ms >> source >> hex;
        EXPECT_EQ(source, "198.51.100.1");
        EXPECT_EQ(hex, "12009937efff64c8"); // with its checksum
        arrivals.push_back(ms);
    }
    return arrivals;
}

// Reports two seconds apart, give or take the keeper's one-second passes.
void ExpectTwoSecondsApart(const std::vector<long long>& arrivals) {
    for (size_t i = 1; i < arrivals.size(); ++i) {
        // Each gap between arrivals must lie between 1500 and 3000 ms, around the 2000 ms
        // interval.
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 1500);
        EXPECT_LE(arrivals[i] - arrivals[i - 1], 3000);
    }
}

TEST_F(LabConfig, TheKeeperReportsToTheGroupAtTheStoredInterval) {
    std::string plain;
    ASSERT_TRUE(ecftool::Decode(ReadBytes(cfg.file("define.ecf")), plain));
    // The timer entries are replaced with flag 1 and an interval of 2, which is one character
    // long.
    plain = plain.substr(0, plain.find("multicast_timer_flag=")) +
            "multicast_timer_flag=1\nstrlen_multi_timer=1\nmulticast_timer=2\n";
    test::WriteBytes(cfg.file("define.ecf"), ecftool::Encode(plain));
    // Capture starts before the restart, so the new window's first reports are kept.
    ASSERT_EQ(Control({"igmp-capture", "start"}), "ok");
    Restart();
    // Three reports give two gaps to check.
    const std::vector<long long> arrivals = CapturedReports(*this, 3);
    Control({"igmp-capture", "stop"});
    ASSERT_GE(arrivals.size(), 3u);
    ExpectTwoSecondsApart(arrivals);
}

} // namespace
} // namespace nelumo
