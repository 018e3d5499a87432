#pragma once

#include "firmware/FileFirmwareReader.h"
#include "firmware/FirmwareUpgrade.h"
#include "firmware/TftpEngine.h"
#include "firmware/ThreadTimers.h"
#include "firmware/TransferEvents.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferThread.h"
#include "platform/FileDialogs.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

#include <QString>

#include <mutex>
#include <optional>
#include <string>

class QTimer;

namespace nelumo {

// The Firmware Upgrade window: the switch's address and MAC, the firmware file and the
// password; Start sends the trigger and, once the switch acknowledged it, uploads the file on
// a thread of its own (TransferThread) while the window goes on. Enter and Escape neither
// press a button nor close it. Cancel and the close box end a running transfer.
class CFirmware_Upgrade : public TemplateDialog, private TransferEvents {
public:
    CFirmware_Upgrade(QWidget* parent, FirmwareUpgrade& upgrade, Notices& notices,
                      FileDialogs& fileDialogs);
    ~CFirmware_Upgrade() override;

    void OnBrowse();
    void OnStart();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The write request went out and the transfer's thread runs (a benchmark times it).
    virtual void TransferStarted() {}
    // TransferEvents, called on the transfer's thread: each hands over to the window's.
    void ShowProgress(const TransferProgress& progress) override;

private:
    void SetUpgradeState(std::string_view text) override;
    void Tell(Notice notice) override;
    void LogUpgradeEvent(std::string_view text) override;
    void SwitchRefused(std::string text) override;
    void Finished() override;

    int StartTransfer();
    // Cancel, the close box and the window's end: the transfer stops, and a switch that has
    // the whole image gets its result check.
    void EndTransfer();
    // On the window's thread, later.
    void Later(std::function<void()> step);
    // Start, Browse, the path and the password are available whenever no trigger or
    // transfer is under way.
    void UpdateStart();
    void ShowState(const QString& text);
    void ShowPendingProgress();

    FirmwareUpgrade& upgrade_;
    Notices& notices_;
    FileDialogs& fileDialogs_;
    UdpTransferSocket socket_;
    ThreadTimers timers_;
    FileFirmwareReader reader_;
    TftpEngine engine_;
    TransferThread thread_;
    bool starting_ = false;
    // What the Start button shows: disabled while busy.
    bool startBusy_ = false;
    // Progress comes with every block, thousands a second: the transfer's thread leaves the
    // latest here, and the box shows it at most every kProgressIntervalMs.
    static constexpr int kProgressIntervalMs = 40;
    std::mutex progressLock_;
    std::optional<TransferProgress> latestProgress_;
    QTimer* progressTimer_ = nullptr;
};

} // namespace nelumo
