// The firmware upgrade with the real main window and its Firmware Upgrade window against
// simulated switches in the test LAN: the trigger, the TFTP transfer, the switch's restart
// and the result check.
#include "LabFixture.h"

#include "firmware/qt/Firmware_Upgrade.h"
#include "support/EventLoopWait.h"
#include "support/ListHelpers.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace nelumo {
namespace {

using test::Shown;
using namespace ui;

using test::WaitUntil;

// Whether the box showed the texts of `all` in their order, leaving out only progress texts:
// the window shows progress at most every few tens of milliseconds, the latest of them.
bool ShowedInOrder(const std::vector<std::string>& shown, const std::vector<std::string>& all) {
    const auto progress = [](const std::string& text) {
        return text.rfind("Upgrading...", 0) == 0;
    };
    size_t at = 0;
    for (const std::string& text : shown) {
        while (at < all.size() && all[at] != text) {
            if (!progress(all[at]))
                return false;
            ++at;
        }
        if (at == all.size())
            return false;
        ++at;
    }
    for (; at < all.size(); ++at)
        if (!progress(all[at]))
            return false;
    return true;
}

// The Upgrade State box's texts for a complete transfer of a file of this size.
std::vector<std::string> CompleteStates(size_t size) {
    const std::string of = "/" + std::to_string(size) + " bytes";
    std::vector<std::string> states{"Wait...."};
    for (size_t block = 2; block <= size / 512; ++block)
        states.push_back("Upgrading..." + std::to_string(block * 512) + of);
    states.push_back("Complete..." + std::to_string(size) + of);
    return states;
}

struct LabFirmware : test::LabWindow {
    std::string firmware = cfg.file("switch-2.10.hex");
    // Every text the Upgrade State box took, in order.
    std::vector<std::string> states;

    // Writes a firmware file of n bytes that differ from block to block; returns its
    // SHA-256 in lowercase hex.
    std::string WriteFirmware(size_t n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t((i * 7 + i / 512 * 13 + 3) & 0xFF);
        test::WriteBytes(firmware, bytes);
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(n));
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
    }

    // Discovers the switch, moves it to the Monitor List and selects it there alone.
    void MonitorAndSelect(const std::string& ip) {
        Discover();
        ASSERT_TRUE(Settle([&] { return DiscoveryRow(ip) >= 0; }));
        for (int row = 0; row < dialog->discoveryList().RowCount(); ++row)
            dialog->discoveryList().SetSelected(row, false);
        dialog->discoveryList().SetSelected(DiscoveryRow(ip), true);
        Click(IDC_ADD_TO_MONITOR);
        ASSERT_EQ(dialog->monitorList().RowCount(), 1);
        ASSERT_EQ(dialog->monitorList().Text(0, 1), ip);
        for (int row = 0; row < dialog->discoveryList().RowCount(); ++row)
            dialog->discoveryList().SetSelected(row, false);
        dialog->monitorList().SetSelected(0, true);
    }

    // Presses "Upgrade firmware" and, once its window is open, does the operator's part in
    // it. Returns when the window has closed; one still open after the part is cancelled.
    bool Upgrade(const std::function<void(CFirmware_Upgrade&)>& operatorPart) {
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = dynamic_cast<CFirmware_Upgrade*>(QApplication::activeModalWidget());
            if (window == nullptr)
                return;
            poll.stop();
            opened = true;
            QLineEdit* state = window->Get<QLineEdit>(IDC_FIRMWARE_STATE);
            QObject::connect(state, &QLineEdit::textChanged, state,
                             [this](const QString& text) { states.push_back(text.toStdString()); });
            operatorPart(*window);
            if (window->isVisible())
                window->reject();
        });
        poll.start(10);
        Click(IDC_UPGRADE_FIRMWARE);
        return opened;
    }

    // Types the password and the firmware path and presses Start.
    void PressStart(CFirmware_Upgrade& window, const char* password) {
        window.Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)->setText(QString::fromLatin1(password));
        window.Get<QLineEdit>(IDC_FIRMWARE_PATH)->setText(QString::fromStdString(firmware));
        window.Get<QPushButton>(IDC_FIRMWARE_START)->click();
    }
    // Presses Start and waits until the window has closed by itself.
    void UploadAndWaitForTheEnd(CFirmware_Upgrade& window, const char* password = "admin") {
        PressStart(window, password);
        EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }, 60000));
    }
    int Count(const std::string& state) const {
        return int(std::count(states.begin(), states.end(), state));
    }

    // The upgrade trigger as the switch received it, in hex.
    std::string TriggerHex(const char* mac, uint16_t sequence, const std::string& password) {
        char header[200];
        std::snprintf(header, sizeof header,
                      "00020000%s0000000a0000%08x000000000000%04x000000000000000000000000", mac,
                      dialog->station().settings().headerTag, sequence);
        char attribute[16];
        std::snprintf(attribute, sizeof attribute, "0009%04zx", password.size() + 4);
        std::string text = std::string(header) + attribute;
        for (const unsigned char c : password) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            text += hex;
        }
        return text;
    }
};

TEST_F(LabFirmware, AnImageArrivesWholeAndTheSwitchComesBack) {
    const size_t size = 1024 * 1024;
    const std::string sha = WriteFirmware(size);
    MonitorAndSelect("198.51.100.11");
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) { UploadAndWaitForTheEnd(window); }));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(ShowedInOrder(states, CompleteStates(size)));
    EXPECT_GE(states.size(), 3u); // some progress was shown on the way
    EXPECT_EQ(Control({"image", "198.51.100.11"}),
              "ok " + std::to_string(size) + " " + sha + " " + firmware);

    // The result check finds the switch again after its restart.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.shown.empty(); }, 40000));
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [information] Firmware upgrade successful."});
    // Nothing went wrong, so nothing was logged.
    EXPECT_EQ(Log(), "");
}

TEST_F(LabFirmware, LostAcknowledgementsAreMadeGoodByResends) {
    const size_t size = 128 * 1024 + 100;
    const std::string sha = WriteFirmware(size);
    MonitorAndSelect("198.51.100.12");
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) { UploadAndWaitForTheEnd(window); }));
    EXPECT_TRUE(boxes.shown.empty());
    // Resent blocks are not counted twice.
    EXPECT_TRUE(ShowedInOrder(states, CompleteStates(size)));
    EXPECT_EQ(Control({"image", "198.51.100.12"}),
              "ok " + std::to_string(size) + " " + sha + " " + firmware);
    const std::string stats = Control({"tftp-stats", "198.51.100.12"});
    EXPECT_EQ(stats.find("acks-dropped=0"), std::string::npos) << stats;
    EXPECT_EQ(stats.find("duplicates=0"), std::string::npos) << stats;
    EXPECT_EQ(Log(), "");
}

TEST_F(LabFirmware, AWrongPasswordFailsTheTriggerAndStartTriesAgainWithTheNextSequence) {
    WriteFirmware(4096);
    MonitorAndSelect("198.51.100.13");
    const uint16_t sequence = dialog->station().protocolState().SequenceCounter();
    std::vector<std::string> triggers;
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) {
        PressStart(window, "admin");
        EXPECT_TRUE(WaitUntil([&] { return Count("Trigger failed") == 1; }, 10000));
        triggers.push_back(Control({"last-request", "198.51.100.13", "10"}));
        EXPECT_TRUE(window.Get<QPushButton>(IDC_FIRMWARE_START)->isEnabled());
        PressStart(window, "admin");
        EXPECT_TRUE(WaitUntil([&] { return Count("Trigger failed") == 2; }, 10000));
        triggers.push_back(Control({"last-request", "198.51.100.13", "10"}));
        EXPECT_TRUE(window.isVisible());
    }));
    EXPECT_EQ(states, (std::vector<std::string>{"Wait....", "Trigger failed", "Wait....",
                                                "Trigger failed"}));
    EXPECT_EQ(Shown(boxes), (std::vector<std::string>{"Error [error] Password error.",
                                                      "Error [error] Password error."}));
    EXPECT_EQ(triggers, (std::vector<std::string>{
                            "ok " + TriggerHex("02005e00000d", sequence, "admin"),
                            "ok " + TriggerHex("02005e00000d", uint16_t(sequence + 1), "admin")}));
    // No transfer began.
    EXPECT_NE(Control({"tftp-stats", "198.51.100.13"}).find("write-requests=0"), std::string::npos);
}

TEST_F(LabFirmware, ASwitchThatRefusesABlockIsHeardAndLogged) {
    WriteFirmware(10240);
    MonitorAndSelect("198.51.100.14");
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) { UploadAndWaitForTheEnd(window); }));
    // Its capabilities do not say otherwise, so it reboots by itself.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Firmware upgrade failed.");
    EXPECT_EQ(boxes.shown[0].text, "Flash write failed\nThe device will reboot. Please wait");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(ShowedInOrder(
        states, {"Wait....", "Upgrading...1024/10240 bytes", "Upgrading...1536/10240 bytes",
                 "Upgrading...2048/10240 bytes", "Upgrading...2560/10240 bytes", " "}));
    EXPECT_EQ(Log(), "07/04/2006 18:05:09 198.51.100.14 Flash write failed \r\n");
    EXPECT_EQ(Control({"image", "198.51.100.14"}), "error: 198.51.100.14 holds no image");
}

// A transfer sends the one file Start named: rewritten on disk while the transfer waits for
// an acknowledgement, it stops with a box and a log line, and the switch takes no image.
TEST_F(LabFirmware, AFileRewrittenDuringTheTransferStopsIt) {
    const size_t size = 64 * 1024;
    WriteFirmware(size);
    MonitorAndSelect("198.51.100.15");
    const std::string stalled = "Upgrading...10240/" + std::to_string(size) + " bytes";
    const std::string stopped = "Firmware file changed on disk, upgrade stopped at 10240/" +
                                std::to_string(size) + " bytes";
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) {
        PressStart(window, "admin");
        // Block 20 is out and its acknowledgement lost: the block will be resent.
        ASSERT_TRUE(WaitUntil([&] { return Count(stalled) == 1; }, 20000));
        EXPECT_FALSE(window.Get<QPushButton>(IDC_FIRMWARE_BROWSE)->isEnabled());
        EXPECT_FALSE(window.Get<QLineEdit>(IDC_FIRMWARE_PATH)->isEnabled());
        std::vector<uint8_t> other(size, 0x5a);
        test::WriteBytes(firmware, other);
        ASSERT_TRUE(WaitUntil([&] { return Count(stopped) == 1; }, 10000));
        // The window takes Start and Browse back once the transfer's thread has ended, which
        // may be just after the line was written.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return window.Get<QPushButton>(IDC_FIRMWARE_START)->isEnabled() &&
                       window.Get<QPushButton>(IDC_FIRMWARE_BROWSE)->isEnabled();
            },
            10000));
        EXPECT_TRUE(window.isVisible());
    }));
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Error [error] The firmware file changed on disk during "
                                       "the upgrade.\nThe upgrade was stopped, so that the "
                                       "switch is sent no mixture of two files."});
    EXPECT_EQ(Log(), "07/04/2006 18:05:09 198.51.100.15 " + stopped + " \r\n");
    EXPECT_EQ(Control({"image", "198.51.100.15"}), "error: 198.51.100.15 holds no image");
    // Not one byte of the new file reached the switch: it stored blocks 1 to 20 only.
    EXPECT_NE(Control({"tftp-stats", "198.51.100.15"}).find("blocks=20 "), std::string::npos);
}

// Once the switch acknowledged the last block it has the whole image: the operator who closes
// the window in the pause that follows still learns how the upgrade ended.
TEST_F(LabFirmware, CancelInThePauseAfterTheLastBlockStillReportsTheResult) {
    const size_t size = 20 * 1024 + 7;
    const std::string sha = WriteFirmware(size);
    MonitorAndSelect("198.51.100.16");
    ASSERT_TRUE(Upgrade([&](CFirmware_Upgrade& window) {
        PressStart(window, "admin");
        ASSERT_TRUE(WaitUntil([&] { return Count("Complete...20487/20487 bytes") == 1; }, 20000));
        window.Get<QPushButton>(IDCANCEL)->click();
        EXPECT_FALSE(window.isVisible());
    }));
    EXPECT_EQ(Control({"image", "198.51.100.16"}),
              "ok " + std::to_string(size) + " " + sha + " " + firmware);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.shown.empty(); }, 40000));
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [information] Firmware upgrade successful."});
}

} // namespace
} // namespace nelumo
