#include "app/PelloraDlg.h"

#include "app/AboutDlg.h"
#include "devices/DeviceColumns.h"
#include "platform/qt/PicturePixmaps.h"
#include "settings/EcfFile.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTreeView>

namespace nelumo {

using namespace ui;

CPelloraDlg::CPelloraDlg(MainWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    // The menu is filled before the controls are placed, so that they start below it; it
    // is attached and becomes usable during start-up.
    menuBar_ = new QMenuBar(this);
    menuItems_ = BuildMenu(menuBar_, MainMenu());
    menuBar_->setEnabled(false);
    controls_ = BuildTemplateWindow(this, MainWindowTemplate(), menuBar_);
    discoveryList_ = std::make_unique<QtListView>(controls_.Get<QTreeView>(IDC_DISCOVERY_LIST));
    monitorList_ = std::make_unique<QtListView>(controls_.Get<QTreeView>(IDC_MONITOR_LIST));
    discoveryList_->view()->setAccessibleName(QStringLiteral("Discovery List"));
    monitorList_->view()->setAccessibleName(QStringLiteral("Monitor List"));
    lists_ = std::make_unique<DeviceLists>(tables_, *discoveryList_, *monitorList_, services_.boxes,
                                           settings_, protocolState_);
    sockets_ = std::make_unique<Sockets>(services_.socketFactory, services_.boxes, settings_);
    dispatcher_ = std::make_unique<ReceiveDispatcher>(settings_, protocolState_, *lists_,
                                                      services_.boxes);
    discovery_ = std::make_unique<Discovery>(*sockets_, *lists_, *discoveryList_, services_.boxes,
                                             services_.timers, settings_);
    ConnectControls();
}

CPelloraDlg::~CPelloraDlg() { Shutdown(); }

QAction* CPelloraDlg::MenuItem(int commandId) const {
    auto found = menuItems_.find(commandId);
    return found == menuItems_.end() ? nullptr : found->second;
}

bool CPelloraDlg::OnInitDialog() {
    setWindowIcon(PictureIcon(IDI_PROGRAM));
    CreateMenu();
    refreshSeconds_ = 15;
    ClearTrapStore();
    if (LoadSettings(services_.cfgFolder, settings_, services_.boxes) != 0)
        services_.boxes.Error("This will cause the application to fail.");
    if (settings_.multicast_interface_on_off == 0) {
        if (QAction* item = MenuItem(ID_GROUP_INTERVAL)) {
            item->setVisible(false);
            menuItems_.erase(ID_GROUP_INTERVAL);
        }
    }
    InsertColumns();
    CreateStatusImageList();
    lists_->ClearTables();
    LoadMonitorListFile();
    sockets_->CreateBroadcastSocket();
    const bool groupReady = sockets_->CreateGroupSocket();
    sockets_->CreateUnicastSocket();
    StartPollThread();
    StartLivenessTimer();
    protocolState_.Clear();
    ClearUpgradeContext();
    Control(IDC_DHCP_REFRESH)->setEnabled(false);
    StartMembershipKeeper();
    if (!groupReady) {
        Shutdown();
        return false;
    }
    WatchSocket(sockets_->broadcastSocket());
    WatchSocket(sockets_->groupSocket());
    WatchSocket(sockets_->unicastSocket());
    return true;
}

void CPelloraDlg::CreateMenu() {
    menuBar_->setEnabled(true);
    for (int id : {ID_REFRESH_15S, ID_REFRESH_30S, ID_REFRESH_1MIN, ID_REFRESH_2MIN,
                   ID_REFRESH_5MIN})
        MenuItem(id)->setCheckable(true);
    MenuItem(ID_REFRESH_15S)->setChecked(true);
    connect(MenuItem(ID_FILE_EXIT), &QAction::triggered, this, &CPelloraDlg::OnFileExit);
    connect(MenuItem(ID_ABOUT), &QAction::triggered, this, &CPelloraDlg::OnAbout);
}

void CPelloraDlg::InsertColumns() {
    InsertDeviceColumns(*discoveryList_, *monitorList_, settings_);
}

void CPelloraDlg::CreateStatusImageList() {
    monitorList_->SetImageList({PictureIcon(IDI_STATUS_WARNING), PictureIcon(IDI_STATUS_DOWN)});
}

void CPelloraDlg::WatchSocket(DatagramSocket& socket) {
    if (socket.Handle() < 0)
        return;
    auto* notifier = new QSocketNotifier(socket.Handle(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this,
            [this, &socket] { dispatcher_->ReadAndDispatch(socket); });
    notifiers_.push_back(notifier);
}

void CPelloraDlg::ConnectControls() {
    auto onClick = [this](int id, void (CPelloraDlg::*handler)()) {
        connect(controls_.Get<QPushButton>(id), &QPushButton::clicked, this, handler);
    };
    onClick(IDC_DISCOVER, &CPelloraDlg::OnDiscover);
    onClick(IDC_EXIT, &CPelloraDlg::OnExitButton);
    connect(controls_.Get<QPushButton>(IDC_ADD_TO_MONITOR), &QPushButton::clicked, this,
            [this] { lists_->AddSelectedToMonitor(); });
    connect(discoveryList_->view(), &QTreeView::doubleClicked, this,
            [this] { lists_->OnDiscoveryDoubleClick(); });
}

void CPelloraDlg::OnDiscover() { discovery_->OnDiscover(); }

void CPelloraDlg::Shutdown() {
    if (sockets_->Closed())
        return;
    for (QSocketNotifier* notifier : notifiers_)
        notifier->setEnabled(false);
    sockets_->CloseAll();
}

void CPelloraDlg::OnExitButton() {
    Shutdown();
    done(QDialog::Accepted);
}

void CPelloraDlg::OnFileExit() {
    Shutdown();
    done(QDialog::Rejected);
}

void CPelloraDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CPelloraDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape neither press a button nor close the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CPelloraDlg::closeEvent(QCloseEvent* event) {
    Shutdown();
    QDialog::closeEvent(event);
}

} // namespace nelumo
