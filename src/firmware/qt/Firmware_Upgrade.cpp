#include "firmware/qt/Firmware_Upgrade.h"

#include "firmware/TftpConstants.h"
#include "firmware/TftpPackets.h"
#include "protocol/FieldLimits.h"
#include "protocol/IpText.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace nelumo {

using namespace ui;

CFirmware_Upgrade::CFirmware_Upgrade(QWidget* parent, FirmwareUpgrade& upgrade, Notices& notices,
                                     FileDialogs& fileDialogs)
    : TemplateDialog(parent, FirmwareTemplate(), true), upgrade_(upgrade), notices_(notices),
      fileDialogs_(fileDialogs),
      engine_(upgrade.context, upgrade.transfer, socket_, timers_, reader_, *this),
      thread_(engine_, socket_, timers_, [this] {
          // The transfer ended by itself: the window takes it back.
          Later([this] {
              thread_.Stop();
              UpdateStart();
          });
      }) {
    char address[kDottedTextSize];
    FormatIpText(upgrade_.context.TargetAddress(), address);
    Get<QLineEdit>(IDC_FIRMWARE_IP)->setText(QString::fromLatin1(address));
    Get<QLineEdit>(IDC_FIRMWARE_MAC)
        ->setText(QString::fromStdString(std::string(upgrade_.context.TargetMacText())));
    Get<QLineEdit>(IDC_FIRMWARE_PATH)
        ->setText(QString::fromStdString(std::string(upgrade_.context.FirmwarePath())));
    Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)->setMaxLength(int(kMaxFieldLength));
    engine_.ResetTransfer();
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    progressTimer_->setTimerType(Qt::PreciseTimer);
    connect(progressTimer_, &QTimer::timeout, this, [this] { ShowPendingProgress(); });
    OnClicked(IDC_FIRMWARE_BROWSE, [this] { OnBrowse(); });
    OnClicked(IDC_FIRMWARE_START, [this] { OnStart(); });
    OnClicked(IDCANCEL, [this] { reject(); });
}

CFirmware_Upgrade::~CFirmware_Upgrade() {
    upgrade_.CancelStart();
    EndTransfer();
}

void CFirmware_Upgrade::Later(std::function<void()> step) {
    // Dropped when the window is gone by then.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void CFirmware_Upgrade::OnBrowse() {
    const std::optional<std::string> chosen =
        fileDialogs_.OpenFile(FileFilter{"hex File (*.hex)", "*.hex"}, "*.hex");
    // Cancelling the file dialog empties the path.
    const std::string path = chosen.value_or(std::string());
    upgrade_.context.SetFirmwarePath(path);
    Get<QLineEdit>(IDC_FIRMWARE_PATH)->setText(QString::fromStdString(path));
}

void CFirmware_Upgrade::OnStart() {
    starting_ = true;
    UpdateStart();
    const std::string password = Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)->text().toStdString();
    const std::string path = Get<QLineEdit>(IDC_FIRMWARE_PATH)->text().toStdString();
    upgrade_.OnStart(password, path,
                     FirmwareUpgrade::StartSteps{[this](std::string_view text) {
                                                     ShowState(QString::fromUtf8(
                                                         text.data(), qsizetype(text.size())));
                                                 },
                                                 [this] { return StartTransfer(); },
                                                 [this](bool) {
                                                     starting_ = false;
                                                     UpdateStart();
                                                 }});
}

int CFirmware_Upgrade::StartTransfer() {
    // A transfer that ended by itself may not have been taken back yet.
    thread_.Stop();
    const int result = engine_.StartTransfer();
    // A write request that could not be sent is resent by the request timer: the transfer
    // runs whenever its socket opened.
    if (engine_.Running()) {
        thread_.Run();
        TransferStarted();
    }
    return result;
}

void CFirmware_Upgrade::EndTransfer() {
    thread_.Stop();
    if (engine_.Cancel()) {
        upgrade_.resultCheck.Start();
    }
}

void CFirmware_Upgrade::UpdateStart() {
    const bool busy = starting_ || thread_.Running();
    if (busy != startBusy_) {
        startBusy_ = busy;
        // What Start took stays as it was until the transfer ends: the file it names, the
        // password it sent.
        for (const int id :
             {IDC_FIRMWARE_START, IDC_FIRMWARE_BROWSE, IDC_FIRMWARE_PATH, IDC_FIRMWARE_PASSWORD}) {
            Control(id)->setEnabled(!busy);
        }
    }
}

void CFirmware_Upgrade::reject() {
    // Cancel and the close box: the transfer stops; nothing is sent, not even the trigger of
    // a Start still under way.
    upgrade_.CancelStart();
    EndTransfer();
    TemplateDialog::reject();
}

void CFirmware_Upgrade::closeEvent(QCloseEvent* event) {
    upgrade_.CancelStart();
    EndTransfer();
    TemplateDialog::closeEvent(event);
}

void CFirmware_Upgrade::ShowState(const QString& text) {
    Get<QLineEdit>(IDC_FIRMWARE_STATE)->setText(text);
}

void CFirmware_Upgrade::ShowPendingProgress() {
    std::optional<TransferProgress> progress;
    {
        const std::lock_guard lock(progressLock_);
        progress.swap(latestProgress_);
    }
    if (!progress) {
        return;
    }
    ShowState(QString::fromStdString(ProgressText(*progress)));
    // The final block is shown at once; the others at the pace of the eye.
    if (!progress->complete) {
        progressTimer_->start(kProgressIntervalMs);
    }
}

void CFirmware_Upgrade::ShowProgress(const TransferProgress& progress) {
    bool first;
    {
        const std::lock_guard lock(progressLock_);
        first = !latestProgress_.has_value();
        latestProgress_ = progress;
    }
    // One hand-over for all the progress that comes before the window takes it.
    if (first || progress.complete) {
        Later([this] {
            if (!progressTimer_->isActive()) {
                ShowPendingProgress();
            }
        });
    }
}

void CFirmware_Upgrade::SetUpgradeState(std::string_view text) {
    Later([this, text = std::string(text)] {
        // What the transfer reported before comes first.
        ShowPendingProgress();
        progressTimer_->stop();
        ShowState(QString::fromStdString(text));
    });
}

void CFirmware_Upgrade::Tell(Notice notice) {
    notices_.Post(std::move(notice));
}

void CFirmware_Upgrade::LogUpgradeEvent(std::string_view text) {
    upgrade_.LogUpgradeEvent(text);
}

void CFirmware_Upgrade::SwitchRefused(std::string text) {
    Later([this, text = std::move(text)] {
        const Notice box{RefusalText(text, upgrade_.TargetCapabilityWord3()), kSwitchErrorCaption,
                         MessageIcon::Error};
        QPointer<CFirmware_Upgrade> self(this);
        notices_.PostThen(box, {}, [self] {
            if (!self) {
                return;
            }
            self->ShowState(QString::fromLatin1(kAfterErrorText));
            self->thread_.Stop();
            self->engine_.Cancel();
            self->engine_.ResetTransfer();
            self->done(0);
        });
    });
}

void CFirmware_Upgrade::Finished() {
    Later([this] {
        thread_.Stop();
        upgrade_.resultCheck.Start();
        done(0);
    });
}

} // namespace nelumo
