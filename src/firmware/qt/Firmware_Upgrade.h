#pragma once

#include "firmware/FileFirmwareReader.h"
#include "firmware/FirmwareUpgrade.h"
#include "firmware/TftpEngine.h"
#include "firmware/TransferSlice.h"
#include "firmware/TransferSocket.h"
#include "firmware/TransferTimers.h"
#include "firmware/UpgradeWindow.h"
#include "net/UdpSocket.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/qt/TemplateDialog.h"

#include <QString>
#include <functional>
#include <map>

#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace nelumo {

// The transfer's UDP socket, watched by the window for datagrams.
class WatchedTransferSocket : public TransferSocket, private TransferReceiver {
public:
    // Each datagram read (cut to the engine's receive size) goes to onDatagram.
    WatchedTransferSocket(QObject* owner, TransferDelivery onDatagram);
    ~WatchedTransferSocket() override;

    OpenResult Open(uint16_t localPort) override;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) override;
    void Close() override;

private:
    bool Receive(ReceivedDatagram& datagram) override;
    bool ReceiveWithin(ReceivedDatagram& datagram) override;

    QObject* owner_;
    TransferDelivery onDatagram_;
    std::unique_ptr<UdpSocket> socket_;
    QSocketNotifier* notifier_ = nullptr;
};

// The transfer's timers as timers of the window.
class WindowTransferTimers : public TransferTimers {
public:
    WindowTransferTimers(QObject* owner, std::function<void(int id)> onTick);
    void Start(int id, int periodMs) override;
    void Stop(int id) override;
    void SingleShot(int milliseconds, std::function<void()> step) override;

private:
    QObject* owner_;
    std::function<void(int)> onTick_;
    std::map<int, QTimer*> timers_;
};

// The Firmware Upgrade window: the switch's address and MAC, the firmware file and the
// password; Start sends the trigger and, once the switch acknowledged it, uploads the file.
// Enter and Escape neither press a button nor close it. Cancel and the close box end a
// running transfer.
class CFirmware_Upgrade : public TemplateDialog, public UpgradeWindow {
public:
    CFirmware_Upgrade(QWidget* parent, FirmwareUpgrade& upgrade, MessageBoxes& boxes,
                      FileDialogs& fileDialogs);
    ~CFirmware_Upgrade() override;

    void OnBrowse();
    void OnStart();
    void reject() override;

    // UpgradeWindow.
    void SetUpgradeState(std::string_view text) override;
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void LogUpgradeEvent(std::string_view text) override;
    void EndDialog(int result) override;
    void StartResultCheck() override;
    uint32_t TargetCapabilityWord3() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Start, Browse, the path and the password are available whenever no trigger or
    // transfer is under way.
    void UpdateStart();
    void ShowState(const QString& text);
    void ShowPendingProgress();

    FirmwareUpgrade& upgrade_;
    MessageBoxes& boxes_;
    FileDialogs& fileDialogs_;
    WatchedTransferSocket socket_;
    WindowTransferTimers timers_;
    FileFirmwareReader reader_;
    TftpEngine engine_;
    bool starting_ = false;
    // What the Start button shows: disabled while busy.
    bool startBusy_ = false;
    // Progress texts come with every block, thousands a second: the box shows the latest
    // one at most every kProgressIntervalMs; every other text at once.
    static constexpr int kProgressIntervalMs = 40;
    QTimer* progressTimer_ = nullptr;
    std::string pendingProgress_;
};

} // namespace nelumo
