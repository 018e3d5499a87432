#pragma once

#include "firmware/UpgradeFeedback.h"
#include "firmware/UpgradeRun.h"
#include "platform/FileDialogs.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

#include <QString>

#include <mutex>
#include <optional>
#include <string>

class QTimer;

namespace nelumo {

// The Firmware Upgrade window over the run of one switch: the switch's address and MAC, the
// firmware file and the password; Start sends the trigger and, once the switch acknowledged
// it, the run uploads the file on a thread of its own while the window goes on. Enter and
// Escape neither press a button nor close it. Cancel and the close box end a running transfer.
class CFirmware_Upgrade : public TemplateDialog, private UpgradeFeedback {
public:
    CFirmware_Upgrade(QWidget* parent, UpgradeRun& run, Notices& notices, FileDialogs& fileDialogs);
    ~CFirmware_Upgrade() override;

    void OnBrowse();
    void OnStart();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The write request went out and the transfer's thread runs (a benchmark times it).
    virtual void TransferStarted() {}
    // Called on the transfer's thread: hands over to the window's.
    void ShowProgress(const TransferProgress& progress) override;

private:
    // UpgradeFeedback, on the window's thread.
    void Later(std::function<void()> step) override;
    void ShowState(std::string_view text) override;
    void StartEnded(const Outcome& outcome) override;
    void TransferEnded(const Outcome& outcome) override;
    void ResultKnown(const Outcome&) override {}

    // Cancel, the close box and the window's end: nothing more is sent, and a switch that has
    // the whole image gets its result check.
    void EndRun();
    // Start, Browse, the path and the password are available whenever no trigger or
    // transfer is under way.
    void UpdateStart();
    void SetStateText(const QString& text);
    void ShowPendingProgress();

    UpgradeRun& run_;
    Notices& notices_;
    FileDialogs& fileDialogs_;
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
