// The Firmware Upgrade window offscreen, over the headless upgrade: its fields, Browse,
// Start while an upgrade is under way, and Cancel (its keys: tests/ui/KeysTest.cpp).
#include "firmware/qt/Firmware_Upgrade.h"

#include "../UpgradeFixture.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo {
namespace {

using namespace ui;
using test::Shown;

// Whether a UDP socket could be bound to the port on every local address now.
bool PortIsFree(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The transfer's local port is fixed: tests that may open it, here and in other test
// processes running beside this one, take turns.
class PortTurn {
public:
    PortTurn() : fd_(::open("/tmp/nelumo-tftp-64517.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~PortTurn() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PortTurn(const PortTurn&) = delete;
    PortTurn& operator=(const PortTurn&) = delete;

private:
    int fd_;
};

struct FirmwareWindowTest : ::testing::Test, PortTurn, test::UpgradeFixture {
    test::FakeFileDialogs fileDialogs;
    std::unique_ptr<CFirmware_Upgrade> window;
    std::string firmware = cfg.file("switch-2.10.hex");

    FirmwareWindowTest() {
        realTransferSocket = true;
        PrepareTarget();
        test::WriteBytes(firmware, std::vector<uint8_t>(1000, 0x5a));
    }
    void Open() {
        window = std::make_unique<CFirmware_Upgrade>(nullptr, *run, boxes, fileDialogs);
        window->show();
    }
    QLineEdit* Field(int id) { return window->Get<QLineEdit>(id); }
    QPushButton* Button(int id) { return window->Get<QPushButton>(id); }
    std::string Text(int id) { return Field(id)->text().toStdString(); }
    // Fills in the password and the file and presses Start.
    void Start(const char* password = "admin") {
        Field(IDC_FIRMWARE_PASSWORD)->setText(QString::fromLatin1(password));
        Field(IDC_FIRMWARE_PATH)->setText(QString::fromStdString(firmware));
        Button(IDC_FIRMWARE_START)->click();
    }
    // The transfer's write request goes to the switch: here only to this machine's loopback.
    void TargetOnLoopback() {
        tables.monitorTable.Edit(
            targetSlot, [](SwitchRecord& held) { held.ipAddress = test::Ip("127.0.0.1"); });
        run = &upgrade.BeginUpgrade(TargetRef{ListOrigin::Monitor, targetSlot, "127.0.0.1"});
    }
};

TEST_F(FirmwareWindowTest, OpensWithTheSwitchAndTheLastFirmwarePath) {
    run->SetFirmwarePath("/srv/firmware/last.hex");
    Open();
    EXPECT_EQ(Text(IDC_FIRMWARE_IP), "198.51.100.7");
    EXPECT_EQ(Text(IDC_FIRMWARE_MAC), "02005e000007");
    EXPECT_EQ(Text(IDC_FIRMWARE_PATH), "/srv/firmware/last.hex");
    EXPECT_EQ(Text(IDC_FIRMWARE_PASSWORD), "");
    EXPECT_EQ(Text(IDC_FIRMWARE_STATE), "");
    EXPECT_TRUE(Field(IDC_FIRMWARE_IP)->isReadOnly());
    EXPECT_TRUE(Field(IDC_FIRMWARE_MAC)->isReadOnly());
    EXPECT_TRUE(Field(IDC_FIRMWARE_STATE)->isReadOnly());
    EXPECT_EQ(Field(IDC_FIRMWARE_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Button(IDC_FIRMWARE_START)->isEnabled());
    EXPECT_TRUE(shared.log.empty());
}

TEST_F(FirmwareWindowTest, ThePasswordTakesTwentyCharacters) {
    Open();
    EXPECT_EQ(Field(IDC_FIRMWARE_PASSWORD)->maxLength(), 20);
    QTest::keyClicks(Field(IDC_FIRMWARE_PASSWORD), "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(Text(IDC_FIRMWARE_PASSWORD), "abcdefghijklmnopqrst");
}

TEST_F(FirmwareWindowTest, BrowseOffersHexFilesAndCancellingItEmptiesThePath) {
    run->SetFirmwarePath("/srv/firmware/last.hex");
    Open();
    fileDialogs.answers = {std::string("/home/operator/fw/switch-2.11.hex"), std::nullopt};
    Button(IDC_FIRMWARE_BROWSE)->click();
    ASSERT_EQ(fileDialogs.asked.size(), 1u);
    EXPECT_FALSE(fileDialogs.asked[0].save);
    EXPECT_EQ(fileDialogs.asked[0].filter.name, "hex File (*.hex)");
    EXPECT_EQ(fileDialogs.asked[0].filter.pattern, "*.hex");
    EXPECT_EQ(fileDialogs.asked[0].offeredName, "*.hex");
    EXPECT_EQ(Text(IDC_FIRMWARE_PATH), "/home/operator/fw/switch-2.11.hex");
    EXPECT_EQ(run->FirmwarePath(), "/home/operator/fw/switch-2.11.hex");

    // The next window of this run offers the chosen file again.
    window.reset();
    Open();
    EXPECT_EQ(Text(IDC_FIRMWARE_PATH), "/home/operator/fw/switch-2.11.hex");

    Button(IDC_FIRMWARE_BROWSE)->click();
    EXPECT_EQ(Text(IDC_FIRMWARE_PATH), "");
    EXPECT_EQ(run->FirmwarePath(), "");
}

// Start, Browse, the path and the password: what Start takes cannot change under a transfer.
TEST_F(FirmwareWindowTest, StartIsDisabledUntilTheTriggerFailedOrTheTransferEnded) {
    const auto startControlsEnabled = [this] {
        std::vector<bool> enabled;
        for (const int id :
             {IDC_FIRMWARE_START, IDC_FIRMWARE_BROWSE, IDC_FIRMWARE_PATH, IDC_FIRMWARE_PASSWORD})
            enabled.push_back(window->Control(id)->isEnabled());
        return enabled;
    };
    const std::vector<bool> allEnabled(4, true);
    const std::vector<bool> allDisabled(4, false);
    TargetOnLoopback();
    Open();
    EXPECT_EQ(startControlsEnabled(), allEnabled);
    Start();
    EXPECT_EQ(startControlsEnabled(), allDisabled);
    EXPECT_EQ(Text(IDC_FIRMWARE_STATE), "Wait....");
    timers.RunAll(); // the switch stays silent
    EXPECT_EQ(Text(IDC_FIRMWARE_STATE), "Trigger failed");
    EXPECT_EQ(startControlsEnabled(), allEnabled);

    // A refused password ends the start at once.
    Start("");
    EXPECT_FALSE(Button(IDC_FIRMWARE_START)->isEnabled());
    timers.RunAll();
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Error [error] Password must be 1-20 characters long."});
    EXPECT_TRUE(Button(IDC_FIRMWARE_START)->isEnabled());

    // Acknowledged: the transfer runs on the window's socket, and Start stays disabled.
    Start();
    At(timers.now + 600, [this] { TargetAnswersTrigger(); });
    timers.RunAll();
    EXPECT_TRUE(run->TransferOpen());
    EXPECT_FALSE(PortIsFree(64517));
    EXPECT_EQ(Text(IDC_FIRMWARE_STATE), "Wait....");
    EXPECT_EQ(startControlsEnabled(), allDisabled);

    Button(IDCANCEL)->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(run->TransferOpen());
    EXPECT_TRUE(PortIsFree(64517));
    EXPECT_EQ(run->BytesSent(), 0u);
}

TEST_F(FirmwareWindowTest, TheCloseBoxEndsTheTransferAsCancelDoes) {
    TargetOnLoopback();
    Open();
    Start();
    At(timers.now + 600, [this] { TargetAnswersTrigger(); });
    timers.RunAll();
    ASSERT_FALSE(PortIsFree(64517));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(PortIsFree(64517));
}

TEST_F(FirmwareWindowTest, AWindowClosedDuringStartStartsNothingAfterwards) {
    struct Case {
        const char* name;
        int64_t cancelAt; // ms after Start
        size_t triggers;
    } cases[] = {
        {"while the group is re-joined", 100, 0},
        {"while waiting for the acknowledgement", 1000, 1},
    };
    TargetOnLoopback();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unicast().sent.clear();
        Open();
        const int64_t start = timers.now;
        Start();
        At(start + 600, [this] { TargetAnswersTrigger(); });
        AdvanceTo(start + c.cancelAt);
        Button(IDCANCEL)->click();
        window.reset();
        timers.RunAll();
        EXPECT_EQ(Unicast().sent.size(), c.triggers);
        EXPECT_FALSE(run->TransferOpen());
        EXPECT_TRUE(PortIsFree(64517));
        EXPECT_TRUE(boxes.shown.empty());
    }
}

} // namespace
} // namespace nelumo
