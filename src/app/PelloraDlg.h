#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "monitoring/ListSelection.h"
#include "monitoring/Liveness.h"
#include "monitoring/MainListSorting.h"
#include "monitoring/MonitorListEditing.h"
#include "monitoring/MonitorListFile.h"
#include "monitoring/PollThread.h"
#include "monitoring/TrapStore.h"
#include "monitoring/WebAccess.h"
#include "net/Discovery.h"
#include "net/ReceiveDispatcher.h"
#include "net/Sockets.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Timers.h"
#include "platform/qt/QtListView.h"
#include "platform/qt/TemplateWindow.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenuBar;
class QSocketNotifier;
class QTimer;

namespace nelumo {

class QtUiThread;

// What the main window takes from its surroundings, so that tests can run it with
// recorded message boxes, fake dialogs, a fake clock and fake sockets.
struct MainWindowServices {
    MessageBoxes& boxes;
    Timers& timers;
    Sockets::Factory socketFactory;
    std::string cfgFolder;
    FileDialogs& fileDialogs;
    Desktop& desktop;
    const Clock& clock;
    AddressPrompt* addressPrompt = nullptr; // the Remote IP dialog when none is given
};

// The main window: the Discovery List and the Monitor List with their buttons and the
// menu. Everything the operator does, the liveness timer and all reception run on its
// thread; the poll thread only sends.
class CPelloraDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPelloraDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CPelloraDlg() override;

    // Runs the start-up sequence; false when the window must close at once.
    bool OnInitDialog();

    // Controls and menu items by id.
    QWidget* Control(int id) const { return controls_.Find(id); }
    QAction* MenuItem(int commandId) const;
    // Runs a menu command as if the operator chose it.
    void RunCommand(int commandId);

    DeviceTables& tables() { return tables_; }
    DeviceLists& lists() { return *lists_; }
    QtListView& discoveryList() { return *discoveryList_; }
    QtListView& monitorList() { return *monitorList_; }
    const EcfSettings& settings() const { return settings_; }
    ProtocolState& protocolState() { return protocolState_; }
    Sockets& sockets() { return *sockets_; }
    TrapStore& trapStore() { return *trapStore_; }
    EventLog& eventLog() { return *eventLog_; }
    int refreshSeconds() const { return refreshSeconds_; }
    int trapIndicator() const { return trapIndicator_; }
    QTimer* livenessTimer() const { return livenessTimer_; }
    PollThread* pollThread() const { return pollThread_.get(); }

    // Closes the sockets once; every exit comes through here.
    void Shutdown();

    void OnDiscover();
    void OnExitButton();
    void OnFileExit();
    void OnViewTrap();
    void OnLivenessTimer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachMenu();
    void InsertColumns();
    void CreateStatusImageList();
    void WatchSocket(DatagramSocket& socket);
    void ConnectControls();
    void ConnectLists();
    void OnRefreshTime(int commandId);
    void SetTrapIndicator(int bitmapId);
    void OnAbout();

    // Steps of the start-up that later work fills in.
    void ClearUpgradeContext() {}
    void StartMembershipKeeper() {}

    MainWindowServices services_;
    std::unique_ptr<QtUiThread> uiThread_;
    std::unique_ptr<AddressPrompt> ownPrompt_;
    EcfSettings settings_;
    ProtocolState protocolState_;
    DeviceTables tables_;
    QMenuBar* menuBar_ = nullptr;
    TemplateControls controls_;
    std::map<int, QAction*> menuItems_;
    std::unique_ptr<QtListView> discoveryList_;
    std::unique_ptr<QtListView> monitorList_;
    std::vector<QIcon> statusImages_;
    std::unique_ptr<DeviceLists> lists_;
    std::unique_ptr<Sockets> sockets_;
    std::unique_ptr<EventLog> eventLog_;
    std::unique_ptr<TrapStore> trapStore_;
    std::unique_ptr<ReceiveDispatcher> dispatcher_;
    std::unique_ptr<Discovery> discovery_;
    std::unique_ptr<MonitorListEditing> editing_;
    std::unique_ptr<MonitorListFile> monitorFile_;
    std::unique_ptr<MainListSorting> sorting_;
    std::unique_ptr<ListSelection> selection_;
    std::unique_ptr<WebAccess> webAccess_;
    std::unique_ptr<PollThread> pollThread_;
    std::unique_ptr<Liveness> liveness_;
    QTimer* livenessTimer_ = nullptr;
    std::vector<QSocketNotifier*> notifiers_;
    int refreshSeconds_ = 0;
    int trapIndicator_ = 0;
    bool changingSelection_ = false;
};

} // namespace nelumo
