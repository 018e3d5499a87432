#include "firmware/qt/Firmware_Upgrade.h"

#include "firmware/TftpConstants.h"
#include "firmware/TftpPackets.h"
#include "protocol/FieldLimits.h"
#include "protocol/IpText.h"
#include "texts/OutcomeNotices.h"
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

CFirmware_Upgrade::CFirmware_Upgrade(QWidget* parent, UpgradeRun& run, Notices& notices,
                                     FileDialogs& fileDialogs)
    : TemplateDialog(parent, FirmwareTemplate(), true), run_(run), notices_(notices),
      fileDialogs_(fileDialogs) {
    char address[kDottedTextSize];
    FormatIpText(run_.TargetAddress(), address);
    Get<QLineEdit>(IDC_FIRMWARE_IP)->setText(QString::fromLatin1(address));
    Get<QLineEdit>(IDC_FIRMWARE_MAC)
        ->setText(QString::fromStdString(std::string(run_.TargetMacText())));
    Get<QLineEdit>(IDC_FIRMWARE_PATH)
        ->setText(QString::fromStdString(std::string(run_.FirmwarePath())));
    Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)->setMaxLength(int(kMaxFieldLength));
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    progressTimer_->setTimerType(Qt::PreciseTimer);
    connect(progressTimer_, &QTimer::timeout, this, [this] { ShowPendingProgress(); });
    OnClicked(IDC_FIRMWARE_BROWSE, [this] { OnBrowse(); });
    OnClicked(IDC_FIRMWARE_START, [this] { OnStart(); });
    OnClicked(IDCANCEL, [this] { reject(); });
    run_.Attach(this);
}

CFirmware_Upgrade::~CFirmware_Upgrade() {
    EndRun();
    run_.Attach(nullptr);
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
    run_.SetFirmwarePath(path);
    Get<QLineEdit>(IDC_FIRMWARE_PATH)->setText(QString::fromStdString(path));
}

void CFirmware_Upgrade::OnStart() {
    const std::string password = Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)->text().toStdString();
    const std::string path = Get<QLineEdit>(IDC_FIRMWARE_PATH)->text().toStdString();
    run_.Start(password, path);
    UpdateStart();
}

void CFirmware_Upgrade::StartEnded(const Outcome& outcome) {
    if (outcome.done()) {
        TransferStarted();
    } else if (const std::optional<Notice> box = StartEndedNotice(outcome)) {
        notices_.Post(*box);
    }
    UpdateStart();
}

void CFirmware_Upgrade::TransferEnded(const Outcome& outcome) {
    switch (outcome.reason) {
    case OutcomeReason::Done:
        // The switch has the whole image: its result check runs after the window.
        done(0);
        return;
    case OutcomeReason::RefusedBySwitch: {
        QPointer<CFirmware_Upgrade> self(this);
        notices_.PostThen(NoticeOf(outcome).value_or(ErrorNotice(outcome.said)), {}, [self] {
            if (!self) {
                return;
            }
            self->SetStateText(QString::fromLatin1(kAfterErrorText));
            self->run_.EndRefused();
            self->done(0);
        });
        return;
    }
    case OutcomeReason::NoAnswer:
    case OutcomeReason::RefusedByCheck:
    case OutcomeReason::LocalError:
    case OutcomeReason::Cancelled:
        // Given up or stopped by the file, as the state text and the boxes told: Start may
        // be pressed again.
        UpdateStart();
        return;
    }
}

void CFirmware_Upgrade::EndRun() {
    run_.Cancel();
}

void CFirmware_Upgrade::UpdateStart() {
    const bool busy = run_.Busy();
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
    EndRun();
    TemplateDialog::reject();
}

void CFirmware_Upgrade::closeEvent(QCloseEvent* event) {
    EndRun();
    TemplateDialog::closeEvent(event);
}

void CFirmware_Upgrade::SetStateText(const QString& text) {
    Get<QLineEdit>(IDC_FIRMWARE_STATE)->setText(text);
}

void CFirmware_Upgrade::ShowState(std::string_view text) {
    // What the transfer reported before comes first.
    ShowPendingProgress();
    progressTimer_->stop();
    SetStateText(QString::fromUtf8(text.data(), qsizetype(text.size())));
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
    SetStateText(QString::fromStdString(ProgressText(*progress)));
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

} // namespace nelumo
