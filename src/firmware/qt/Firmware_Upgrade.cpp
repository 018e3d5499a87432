#include "firmware/qt/Firmware_Upgrade.h"

#include "protocol/FieldLimits.h"
#include "protocol/IpText.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

namespace nelumo {

using namespace ui;

WatchedTransferSocket::WatchedTransferSocket(QObject* owner, TransferDelivery onDatagram)
    : owner_(owner), onDatagram_(std::move(onDatagram)) {}

WatchedTransferSocket::~WatchedTransferSocket() {
    Close();
}

TransferSocket::OpenResult WatchedTransferSocket::Open(uint16_t localPort) {
    Close();
    auto socket = std::make_unique<UdpSocket>();
    if (!socket->Open()) {
        return OpenResult::SocketFailed;
    }
    if (!socket->Bind(localPort)) {
        socket->Close();
        return OpenResult::BindFailed;
    }
    // Should this fail, the reads never wait and each block takes a pass of the event loop.
    socket->AllowWaiting(kLockStepWaitMs);
    socket_ = std::move(socket);
    notifier_ = new QSocketNotifier(socket_->Handle(), QSocketNotifier::Read, owner_);
    QObject::connect(notifier_, &QSocketNotifier::activated, owner_, [this] {
        ReadTransferSlice(*this, onDatagram_, std::chrono::steady_clock::now);
    });
    return OpenResult::Ok;
}

bool WatchedTransferSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* bytes,
                                   size_t n) {
    return socket_ && socket_->SendTo(address, port, bytes, n);
}

void WatchedTransferSocket::Close() {
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    socket_.reset();
}

bool WatchedTransferSocket::Receive(ReceivedDatagram& datagram) {
    return socket_ && socket_->Receive(datagram);
}

bool WatchedTransferSocket::ReceiveWithin(ReceivedDatagram& datagram) {
    return socket_ && socket_->ReceiveWithin(datagram);
}

WindowTransferTimers::WindowTransferTimers(QObject* owner, std::function<void(int id)> onTick)
    : owner_(owner), onTick_(std::move(onTick)) {}

void WindowTransferTimers::Start(int id, int periodMs) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(owner_);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, owner_, [this, id] { onTick_(id); });
    }
    timer->start(periodMs);
}

void WindowTransferTimers::Stop(int id) {
    auto found = timers_.find(id);
    if (found != timers_.end()) {
        found->second->stop();
    }
}

void WindowTransferTimers::SingleShot(int milliseconds, std::function<void()> step) {
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, owner_, std::move(step));
}

CFirmware_Upgrade::CFirmware_Upgrade(QWidget* parent, FirmwareUpgrade& upgrade, MessageBoxes& boxes,
                                     FileDialogs& fileDialogs)
    : TemplateDialog(parent, FirmwareTemplate(), true), upgrade_(upgrade), boxes_(boxes),
      fileDialogs_(fileDialogs), socket_(this,
                                         [this](const uint8_t* bytes, size_t n, uint32_t sender) {
                                             engine_.OnTransferReadable(bytes, n, sender);
                                             UpdateStart();
                                             return engine_.AwaitingAck();
                                         }),
      timers_(this,
              [this](int id) {
                  engine_.OnTimer(id);
                  UpdateStart();
              }),
      engine_(upgrade.context, upgrade.transfer, socket_, timers_, reader_, *this) {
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
    engine_.Cancel();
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
    upgrade_.OnStart(
        password, path,
        FirmwareUpgrade::StartSteps{[this](std::string_view text) { SetUpgradeState(text); },
                                    [this] { return engine_.StartTransfer(); },
                                    [this](bool) {
                                        starting_ = false;
                                        UpdateStart();
                                    }});
}

void CFirmware_Upgrade::UpdateStart() {
    // Called after every datagram and tick: the button is touched only when that changes.
    const bool busy = starting_ || upgrade_.transfer.socketOpen || engine_.Finishing();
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
    // Cancel and the close box: the socket closes and the timers stop; nothing is sent,
    // not even the trigger of a Start still under way.
    upgrade_.CancelStart();
    engine_.Cancel();
    TemplateDialog::reject();
}

void CFirmware_Upgrade::closeEvent(QCloseEvent* event) {
    upgrade_.CancelStart();
    engine_.Cancel();
    TemplateDialog::closeEvent(event);
}

void CFirmware_Upgrade::ShowState(const QString& text) {
    Get<QLineEdit>(IDC_FIRMWARE_STATE)->setText(text);
}

void CFirmware_Upgrade::ShowPendingProgress() {
    if (pendingProgress_.empty()) {
        return;
    }
    ShowState(QString::fromStdString(pendingProgress_));
    pendingProgress_.clear();
    progressTimer_->start(kProgressIntervalMs);
}

void CFirmware_Upgrade::SetUpgradeState(std::string_view text) {
    // Laying the text out again costs far more than sending a block: progress is shown at
    // the pace of the eye, every other state as it comes.
    if (!text.starts_with(kUpgradingPrefix)) {
        pendingProgress_.clear();
        progressTimer_->stop();
        ShowState(QString::fromUtf8(text.data(), qsizetype(text.size())));
        return;
    }
    pendingProgress_.assign(text);
    if (!progressTimer_->isActive()) {
        ShowPendingProgress();
    }
}

void CFirmware_Upgrade::ShowMessage(std::string_view text, std::string_view caption,
                                    MessageIcon icon) {
    boxes_.Show(std::string(text), std::string(caption), icon);
}

void CFirmware_Upgrade::LogUpgradeEvent(std::string_view text) {
    upgrade_.LogUpgradeEvent(text);
}

void CFirmware_Upgrade::EndDialog(int result) {
    done(result);
}

void CFirmware_Upgrade::StartResultCheck() {
    upgrade_.resultCheck.Start();
}

uint32_t CFirmware_Upgrade::TargetCapabilityWord3() const {
    return upgrade_.TargetCapabilityWord3();
}

} // namespace nelumo
