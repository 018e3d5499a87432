#pragma once

#include "app/MainWindowParts.h"
#include "platform/qt/QtContentList.h"
#include "platform/qt/TemplateWindow.h"

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenuBar;
class QSocketNotifier;
class QTimer;

namespace nelumo {

class DatagramSocket;
class QtNoticePresenter;

// The main window: the Discovery List and the Monitor List with their buttons and the
// menu. Everything the operator does, the liveness timer and all reception run on its
// thread; the poll thread only sends. Its subsystems live in parts(), the core's among them in
// station().
class CPelloraDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPelloraDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CPelloraDlg() override;

    // Runs the start-up sequence; false when the window must close at once.
    bool OnInitDialog();

    MainWindowParts& parts() { return *parts_; }
    // The core's parts under the window.
    Station& station() { return parts_->station(); }
    // Where the window's boxes wait and open, one at a time.
    const QtNoticePresenter& notices() const { return *presenter_; }

    // Controls and menu items by id, and the two lists.
    QWidget* Control(int id) const { return controls_.Find(id); }
    QAction* MenuItem(int commandId) const;
    QtContentList& discoveryList() { return *discoveryList_; }
    QtContentList& monitorList() { return *monitorList_; }
    // Runs a menu command as if the operator chose it.
    void RunCommand(int commandId);

    // The liveness check's 5-second timer, for whoever stops it to tick by hand (the lab's
    // monitoring tests, the monitoring benchmark).
    QTimer* livenessTimer() const { return livenessTimer_; }

    // Stops the timer and the poll thread and closes the sockets, once; every exit comes
    // through here.
    void Shutdown();

protected:
    // No paint handler of its own: the controls paint themselves, and a minimised window is
    // drawn by the window manager, which shows the program's icon (IDI_PROGRAM) in the task bar
    // and while the window is dragged.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachMenu();
    void CreateStatusImageList();
    void StartLivenessTimer();
    void WatchSocket(DatagramSocket& socket);
    void ConnectControls();
    void ConnectLists();
    void OnRefreshTime(int commandId);
    void SetTrapIndicator(int bitmapId);
    void OnViewTrap();
    void OnDeviceCommand(DeviceCommand command);
    void OnUpgradeFirmware();
    void OnAddItem();
    void OnDeleteItem();
    void OnGroupInterval();
    void OnExitButton();
    void OnFileExit();
    void OnAbout();

    MainWindowServices services_;
    // Every box of the window opens through here, one at a time; it outlives the parts.
    std::unique_ptr<QtNoticePresenter> presenter_;
    std::unique_ptr<AddressPrompt> ownPrompt_;
    AddressPrompt* prompt_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    TemplateControls controls_;
    std::map<int, QAction*> menuItems_;
    std::unique_ptr<QtContentList> discoveryList_;
    std::unique_ptr<QtContentList> monitorList_;
    std::vector<QIcon> statusImages_;
    std::unique_ptr<MainWindowParts> parts_;
    QTimer* livenessTimer_ = nullptr;
    std::vector<QSocketNotifier*> notifiers_;
    int trapIndicator_ = 0;
    bool changingSelection_ = false;
    bool shutDown_ = false;
};

} // namespace nelumo
