#pragma once

// The real main window against simulated switches over real sockets. Tests built on this
// run only inside the private test LAN (scripts/lab), which CTest starts for them.
#include "app/PelloraDlg.h"

#include "ReadCountingSocket.h"

#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "platform/qt/QtTimers.h"
#include "protocol/FieldText.h"
#include "settings/CfgFolder.h"
#include "support/FakeAddressPrompt.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

namespace nelumo::test {

struct LabWindow : ::testing::Test {
    test::TempFolder cfg;
    FakeMessageBoxes boxes;
    QtTimers timers;
    FakeFileDialogs fileDialogs;
    FakeDesktop desktop;
    FakeClock clock;
    FakeAddressPrompt prompt;
    // Datagrams the window read from its sockets, whatever became of them.
    std::atomic<long> datagramsRead{0};
    std::unique_ptr<CPelloraDlg> dialog;

    // What the simulated switches had sent before this test's window opened.
    long sentBefore = 0;

    void SetUp() override {
        if (!std::getenv("NELUMO_LAB"))
            GTEST_SKIP() << "runs only inside scripts/lab";
        sentBefore = SwitchDatagramsSent();
        // Each test has a cfg folder of its own, with the shipped settings and no log or
        // saved list yet, so that tests in other labs run beside it.
        test::WriteBytes(cfg.file("define.ecf"), test::ReadBytes(GetCfgFolder() + "/define.ecf"));
        // The program's own sockets, each datagram read counted, and the lab's interfaces, as
        // the program runs.
        const Sockets::Factory sockets = [this] {
            return std::make_unique<ReadCountingSocket>(UdpSocket::Create(), datagramsRead);
        };
        dialog = std::make_unique<CPelloraDlg>(
            MainWindowServices{boxes, timers, sockets, cfg.path(), fileDialogs, desktop, clock,
                               &prompt, ListLocalInterfaces});
        timers.SetContext(dialog.get());
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    // A click, then the window's event loop shows what it posted.
    void Click(int id) {
        static_cast<QPushButton*>(dialog->Control(id))->click();
        QCoreApplication::processEvents();
    }
    void Discover() { Click(ui::IDC_DISCOVER); }
    void AddByHand(uint32_t address) {
        prompt.answers.push_back(address);
        Click(ui::IDC_ADD_ITEM);
    }
    // Waits for the condition, then until every reply and trap the switches have sent so far
    // has been read: what a test then finds missing (a second row, a second box) will not
    // come later.
    bool Settle(const std::function<bool()>& done, int timeoutMs = 10000) {
        const bool ok = QTest::qWaitFor(done, timeoutMs);
        return CaughtUp(timeoutMs) && ok;
    }
    // Waits until the window has read as many datagrams as the switches sent since it opened,
    // and the switches sent no more meanwhile.
    bool CaughtUp(int timeoutMs = 10000) {
        for (;;) {
            const long sent = SwitchDatagramsSent() - sentBefore;
            const auto read = [&] { return datagramsRead.load(); };
            if (!QTest::qWaitFor([&] { return read() >= sent; }, timeoutMs)) {
                ADD_FAILURE() << "the window read " << read() << " of the " << sent
                              << " datagrams the switches sent";
                return false;
            }
            if (SwitchDatagramsSent() - sentBefore == sent) {
                // What the last datagrams posted is shown before the test looks.
                QCoreApplication::processEvents();
                return true;
            }
        }
    }
    // Replies and traps the simulated switches have sent since the agent started: the sum of
    // the counters of its "stats" line.
    long SwitchDatagramsSent() {
        std::istringstream words(Control({"stats"}));
        std::string word;
        words >> word; // "ok"
        long total = 0;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                total += std::stol(word.substr(equals + 1));
        }
        return total;
    }
    // Tells the simulated switches what to do; the agent answers "ok…".
    std::string Control(const QStringList& command) {
        QProcess agent;
        QStringList arguments{QStringLiteral("--send-control"),
                              QString::fromLocal8Bit(std::getenv("NELUMO_AGENT_CONTROL"))};
        agent.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nelumo-agent"),
                    arguments + command);
        agent.waitForFinished(60000);
        return agent.readAllStandardOutput().trimmed().toStdString();
    }
    // The event log as it stands, every line logged so far written.
    std::string Log() {
        dialog->station().eventLog().Flush();
        std::ifstream in(cfg.file("syslog.log"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int DiscoveryRow(const std::string& ip) {
        for (int row = 0; row < dialog->discoveryList().RowCount(); ++row)
            if (dialog->discoveryList().Text(row, 1) == ip)
                return row;
        return -1;
    }
    const SwitchRecord* DiscoverySlot(const std::string& ip) {
        for (const SwitchRecord& slot : dialog->station().tables().discoveryTable.Used())
            if (FieldText(slot.ipText) == ip)
                return &slot;
        return nullptr;
    }
};

} // namespace nelumo::test
