#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "net/Discovery.h"
#include "net/ReceiveDispatcher.h"
#include "net/Sockets.h"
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

namespace nelumo {

// What the main window takes from its surroundings, so that tests can run it with
// recorded message boxes, a fake clock and fake sockets.
struct MainWindowServices {
    MessageBoxes& boxes;
    Timers& timers;
    Sockets::Factory socketFactory;
    std::string cfgFolder;
};

// The main window: the Discovery List and the Monitor List with their buttons and the
// menu. Everything the operator does, the timer and all reception run on its thread.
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

    DeviceTables& tables() { return tables_; }
    DeviceLists& lists() { return *lists_; }
    QtListView& discoveryList() { return *discoveryList_; }
    QtListView& monitorList() { return *monitorList_; }
    const EcfSettings& settings() const { return settings_; }
    ProtocolState& protocolState() { return protocolState_; }
    Sockets& sockets() { return *sockets_; }
    int refreshSeconds() const { return refreshSeconds_; }

    // Closes the sockets once; every exit comes through here.
    void Shutdown();

    void OnDiscover();
    void OnExitButton();
    void OnFileExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    void InsertColumns();
    void CreateStatusImageList();
    void CreateSockets();
    void WatchSocket(DatagramSocket& socket);
    void ConnectControls();
    void OnAbout();

    // Steps of the start-up that later work fills in.
    void ClearTrapStore() {}
    void LoadMonitorListFile() {}
    void StartPollThread() {}
    void StartLivenessTimer() {}
    void ClearUpgradeContext() {}
    void StartMembershipKeeper() {}

    MainWindowServices services_;
    EcfSettings settings_;
    ProtocolState protocolState_;
    DeviceTables tables_;
    QMenuBar* menuBar_ = nullptr;
    TemplateControls controls_;
    std::map<int, QAction*> menuItems_;
    std::unique_ptr<QtListView> discoveryList_;
    std::unique_ptr<QtListView> monitorList_;
    std::unique_ptr<DeviceLists> lists_;
    std::unique_ptr<Sockets> sockets_;
    std::unique_ptr<ReceiveDispatcher> dispatcher_;
    std::unique_ptr<Discovery> discovery_;
    std::vector<QSocketNotifier*> notifiers_;
    int refreshSeconds_ = 0;
};

} // namespace nelumo
