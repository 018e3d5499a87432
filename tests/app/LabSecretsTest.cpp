// The passwords an operator types never reach a file, the event log, a message box or
// standard error: each dialog is given its own password, each operation runs, and then every
// file the program wrote and everything it printed is searched for them.
#include "LabFixture.h"

#include "config/qt/Change_Password.h"
#include "config/qt/Configuration_Set.h"
#include "config/qt/DHCP_Refresh.h"
#include "firmware/qt/Firmware_Upgrade.h"
#include "support/ModalDialogs.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::WhenModalOpen;

// Standard error goes to a file while the test runs.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedStandardError() { Restore(); }
    std::string Text() {
        Restore();
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }
    std::string path_;
    int saved_ = -1;
};

struct LabSecrets : test::LabWindow {
    // Every file below the cfg folder, as one text.
    std::string Files() {
        dialog->station().eventLog().Flush();
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cfg.path())) {
            if (entry.is_regular_file()) {
                const std::vector<uint8_t> bytes = test::ReadBytes(entry.path().string());
                all.append(bytes.begin(), bytes.end());
            }
        }
        return all;
    }
    void Type(QWidget* dialogWindow, int id, const char* text) {
        dynamic_cast<TemplateDialog*>(dialogWindow)->Get<QLineEdit>(id)->setText(text);
    }
};

TEST_F(LabSecrets, NoTypedPasswordIsWrittenShownOrPrinted) {
    const std::vector<std::string> passwords = {"Pw-Cfg-9157", "Pw-New-9263", "Pw-Dhcp-9371",
                                                "Pw-Fw-9489"};
    CapturedStandardError standardError(cfg.file("stderr.txt.captured"));
    Discover();
    ASSERT_TRUE(Settle([&] { return DiscoveryRow("198.51.100.51") >= 0; }));
    dialog->discoveryList().SetSelected(DiscoveryRow("198.51.100.51"), true);
    Click(ui::IDC_ADD_TO_MONITOR);
    ASSERT_EQ(dialog->monitorList().RowCount(), 1);
    dialog->monitorList().SetSelected(0, true);

    // The configuration, with the switch's password.
    WhenModalOpen<CConfiguration_Set>([&](CConfiguration_Set* d) {
        Type(d, ui::IDC_CONFIG_PASSWORD, "Pw-Cfg-9157");
        d->OnSet();
    });
    Click(ui::IDC_CONFIGURE);
    ASSERT_TRUE(Settle([&] { return boxes.shown.size() >= 1; }));
    // The password change: the original password and a new one, twice.
    WhenModalOpen<CChange_Password>([&](CChange_Password* d) {
        Type(d, ui::IDC_PASSWORD_ORIGINAL, "Pw-Cfg-9157");
        Type(d, ui::IDC_PASSWORD_NEW, "Pw-New-9263");
        Type(d, ui::IDC_PASSWORD_CONFIRM, "Pw-New-9263");
        d->OnSet();
    });
    Click(ui::IDC_CHANGE_PASSWORD);
    ASSERT_TRUE(Settle([&] { return boxes.shown.size() >= 2; }));
    // A DHCP refresh with a wrong password, and an upgrade trigger with another.
    WhenModalOpen<CDHCP_Refresh>([&](CDHCP_Refresh* d) {
        Type(d, ui::IDC_DHCP_PASSWORD, "Pw-Dhcp-9371");
        d->OnApply();
    });
    // The switch's DHCP client is off, so its button is not offered: its dialog is opened
    // for it by hand.
    CDHCP_Refresh refresh(dialog.get(), dialog->station().configuration(),
                          TargetRef{ListOrigin::Monitor, 0, "198.51.100.51"},
                          dialog->station().notices());
    refresh.exec();
    ASSERT_TRUE(Settle([&] { return boxes.shown.size() >= 3; }));
    test::WriteBytes(cfg.file("firmware.hex"), std::vector<uint8_t>(600, 0x3A));
    WhenModalOpen<CFirmware_Upgrade>([&](CFirmware_Upgrade* d) {
        Type(d, ui::IDC_FIRMWARE_PATH, cfg.file("firmware.hex").c_str());
        Type(d, ui::IDC_FIRMWARE_PASSWORD, "Pw-Fw-9489");
        d->OnStart();
        test::CancelIfStillOpen(d, 4000);
    });
    Click(ui::IDC_UPGRADE_FIRMWARE);
    // The list is saved, and the log holds lines of its own.
    dialog->RunCommand(ui::ID_MONITOR_SAVE);
    Control({QStringLiteral("trap"), QStringLiteral("198.51.100.51"), QStringLiteral("test")});
    Settle([&] { return dialog->station().trapStore().trapCount >= 1; });

    const std::string files = Files();
    std::string shown;
    for (const MessageBoxRequest& box : boxes.shown)
        shown += box.caption + "\n" + box.text + "\n";
    const std::string printed = standardError.Text();
    ASSERT_NE(files.find("Trap :test"), std::string::npos);      // the log was written
    ASSERT_NE(shown.find("Password error."), std::string::npos); // the refused ones answered
    for (const std::string& password : passwords) {
        EXPECT_EQ(files.find(password), std::string::npos) << password;
        EXPECT_EQ(shown.find(password), std::string::npos) << password;
        EXPECT_EQ(printed.find(password), std::string::npos) << password;
    }
}

} // namespace
} // namespace nelumo
