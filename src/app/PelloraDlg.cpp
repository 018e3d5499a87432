#include "app/PelloraDlg.h"

#include "app/AboutDlg.h"
#include "devices/DeviceColumns.h"
#include "monitoring/qt/Add_remoteIP.h"
#include "monitoring/qt/Trap_Info.h"
#include "platform/qt/PicturePixmaps.h"
#include "platform/qt/QtUiThread.h"
#include "settings/EcfFile.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>

namespace nelumo {

using namespace ui;

namespace {
constexpr int kRefreshTimeItems[] = {ID_REFRESH_15S, ID_REFRESH_30S, ID_REFRESH_1MIN,
                                     ID_REFRESH_2MIN, ID_REFRESH_5MIN};
}

CPelloraDlg::CPelloraDlg(MainWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)),
      uiThread_(std::make_unique<QtUiThread>(this)) {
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

    MessageBoxes& boxes = services_.boxes;
    AddressPrompt* prompt = services_.addressPrompt;
    if (!prompt) {
        ownPrompt_ = std::make_unique<RemoteIpPrompt>(this);
        prompt = ownPrompt_.get();
    }
    lists_ = std::make_unique<DeviceLists>(tables_, *discoveryList_, *monitorList_, boxes,
                                           settings_, protocolState_);
    sockets_ = std::make_unique<Sockets>(services_.socketFactory, boxes, settings_);
    eventLog_ = std::make_unique<EventLog>(services_.cfgFolder, boxes, services_.clock, *uiThread_);
    trapStore_ = std::make_unique<TrapStore>(tables_, *lists_, *eventLog_,
                                             [this](int bitmap) { SetTrapIndicator(bitmap); });
    DispatchHooks hooks;
    hooks.onTrap = trapStore_->DispatchHook();
    dispatcher_ = std::make_unique<ReceiveDispatcher>(settings_, protocolState_, *lists_, boxes,
                                                      std::move(hooks));
    discovery_ = std::make_unique<Discovery>(*sockets_, *lists_, *discoveryList_, boxes,
                                             services_.timers, settings_);
    editing_ =
        std::make_unique<MonitorListEditing>(tables_, *lists_, *monitorList_, boxes, *prompt);
    monitorFile_ = std::make_unique<MonitorListFile>(tables_, *lists_, *monitorList_, boxes,
                                                     services_.fileDialogs, services_.cfgFolder);
    sorting_ = std::make_unique<MainListSorting>(*discoveryList_, *monitorList_);
    selection_ = std::make_unique<ListSelection>(
        tables_, *lists_, *discoveryList_, *monitorList_,
        [this](bool enabled) { Control(IDC_DHCP_REFRESH)->setEnabled(enabled); });
    webAccess_ = std::make_unique<WebAccess>(tables_, *lists_, *discoveryList_, *monitorList_,
                                             boxes, services_.desktop);
    ConnectControls();
    ConnectLists();
}

CPelloraDlg::~CPelloraDlg() {
    Shutdown();
}

QAction* CPelloraDlg::MenuItem(int commandId) const {
    auto found = menuItems_.find(commandId);
    return found == menuItems_.end() ? nullptr : found->second;
}

void CPelloraDlg::RunCommand(int commandId) {
    if (QAction* item = MenuItem(commandId))
        item->trigger();
}

bool CPelloraDlg::OnInitDialog() {
    setWindowIcon(PictureIcon(IDI_PROGRAM));
    AttachMenu();
    refreshSeconds_ = kDefaultRefreshSeconds;
    trapStore_->Clear();
    SetTrapIndicator(kNoTrapBitmap);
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
    monitorFile_->LoadAtStartup();
    sockets_->CreateBroadcastSocket();
    const bool groupReady = sockets_->CreateGroupSocket();
    sockets_->CreateUnicastSocket();
    if (!groupReady) {
        // The window closes at the end of start-up; nothing is left running.
        Shutdown();
        return false;
    }
    pollThread_ = std::make_unique<PollThread>(tables_, sockets_->unicastSocket(), settings_,
                                               services_.boxes, *uiThread_);
    pollThread_->SetRefreshSeconds(refreshSeconds_);
    pollThread_->Start();
    liveness_ = std::make_unique<Liveness>(tables_, *lists_, sockets_->unicastSocket(), settings_,
                                           *eventLog_, services_.boxes);
    livenessTimer_ = new QTimer(this);
    livenessTimer_->setInterval(kLivenessPeriodMs);
    connect(livenessTimer_, &QTimer::timeout, this, &CPelloraDlg::OnLivenessTimer);
    livenessTimer_->start();
    protocolState_.Clear();
    ClearUpgradeContext();
    Control(IDC_DHCP_REFRESH)->setEnabled(false);
    StartMembershipKeeper();
    WatchSocket(sockets_->broadcastSocket());
    WatchSocket(sockets_->groupSocket());
    WatchSocket(sockets_->unicastSocket());
    return true;
}

void CPelloraDlg::AttachMenu() {
    menuBar_->setEnabled(true);
    for (int id : kRefreshTimeItems) {
        MenuItem(id)->setCheckable(true);
        connect(MenuItem(id), &QAction::triggered, this, [this, id] { OnRefreshTime(id); });
    }
    MenuItem(ID_REFRESH_15S)->setChecked(true);
    connect(MenuItem(ID_FILE_EXIT), &QAction::triggered, this, &CPelloraDlg::OnFileExit);
    connect(MenuItem(ID_ABOUT), &QAction::triggered, this, &CPelloraDlg::OnAbout);
    connect(MenuItem(ID_MONITOR_SAVE), &QAction::triggered, this, [this] { monitorFile_->Save(); });
    connect(MenuItem(ID_MONITOR_SAVE_AS), &QAction::triggered, this,
            [this] { monitorFile_->SaveAs(); });
    connect(MenuItem(ID_MONITOR_LOAD), &QAction::triggered, this, [this] { monitorFile_->Load(); });
    connect(MenuItem(ID_VIEW_LOG), &QAction::triggered, this,
            [this] { services_.desktop.OpenTextFile(eventLog_->ViewLogPath()); });
    connect(MenuItem(ID_CLEAR_LOG), &QAction::triggered, this, [this] { eventLog_->ClearLog(); });
}

void CPelloraDlg::OnRefreshTime(int commandId) {
    for (int id : kRefreshTimeItems)
        MenuItem(id)->setChecked(id == commandId);
    refreshSeconds_ = RefreshSecondsForCommand(commandId);
    if (pollThread_)
        pollThread_->SetRefreshSeconds(refreshSeconds_);
}

void CPelloraDlg::InsertColumns() {
    InsertDeviceColumns(*discoveryList_, *monitorList_, settings_);
}

void CPelloraDlg::CreateStatusImageList() {
    statusImages_ = {PictureIcon(IDI_STATUS_WARNING), PictureIcon(IDI_STATUS_DOWN)};
    monitorList_->SetImageList(statusImages_);
}

void CPelloraDlg::SetTrapIndicator(int bitmapId) {
    // Every trap lights the indicator: only a change of picture is drawn.
    if (bitmapId == trapIndicator_)
        return;
    trapIndicator_ = bitmapId;
    if (auto* picture = controls_.Get<QLabel>(IDC_TRAP_INDICATOR))
        picture->setPixmap(PicturePixmap(bitmapId));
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
    auto onClick = [this](int id, std::function<void()> handler) {
        connect(controls_.Get<QPushButton>(id), &QPushButton::clicked, this, std::move(handler));
    };
    onClick(IDC_DISCOVER, [this] { OnDiscover(); });
    onClick(IDC_EXIT, [this] { OnExitButton(); });
    onClick(IDC_ADD_TO_MONITOR, [this] { lists_->AddSelectedToMonitor(); });
    onClick(IDC_VIEW_TRAP, [this] { OnViewTrap(); });
    onClick(IDC_ADD_ITEM, [this] { editing_->AddItem(); });
    onClick(IDC_DELETE_ITEM, [this] { editing_->DeleteItem(); });
    onClick(IDC_ACCESS_WEB, [this] { webAccess_->OnAccessWeb(); });
}

void CPelloraDlg::ConnectLists() {
    struct Wiring {
        QtListView& list;
        MainList which;
    };
    for (Wiring w :
         {Wiring{*discoveryList_, MainList::Discovery}, Wiring{*monitorList_, MainList::Monitor}}) {
        QTreeView* view = w.list.view();
        view->header()->setSectionsClickable(true);
        connect(view->header(), &QHeaderView::sectionClicked, this,
                [this, which = w.which](int column) { sorting_->OnColumnClick(which, column); });
        // A selection change in one list clears the other; the clearing itself does not
        // count as a change of the other list.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, which = w.which] {
                    if (changingSelection_)
                        return;
                    changingSelection_ = true;
                    if (which == MainList::Discovery)
                        selection_->OnDiscoveryItemChanging();
                    else
                        selection_->OnMonitorItemChanging();
                    changingSelection_ = false;
                });
        view->viewport()->installEventFilter(this);
    }
}

bool CPelloraDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool discovery = watched == discoveryList_->view()->viewport();
    const bool monitor = watched == monitorList_->view()->viewport();
    if (!discovery && !monitor)
        return QDialog::eventFilter(watched, event);
    // Clicks anywhere in a list, rows or empty space, like the list's own notifications.
    if (event->type() == QEvent::MouseButtonRelease) {
        QTimer::singleShot(0, this, [this, discovery] {
            discovery ? selection_->OnDiscoveryClick() : selection_->OnMonitorClick();
        });
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        QTimer::singleShot(0, this, [this, discovery] {
            discovery ? lists_->OnDiscoveryDoubleClick() : webAccess_->OnMonitorDoubleClick();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void CPelloraDlg::OnDiscover() {
    discovery_->OnDiscover();
}

void CPelloraDlg::OnViewTrap() {
    trapStore_->OnViewTrap();
    CTrap_Info window(this, *trapStore_, statusImages_);
    window.exec();
}

void CPelloraDlg::OnLivenessTimer() {
    if (liveness_)
        liveness_->OnTick();
}

void CPelloraDlg::Shutdown() {
    if (sockets_->Closed())
        return;
    if (livenessTimer_)
        livenessTimer_->stop();
    // The poll thread sends on the unicast socket: it ends before the socket closes. A
    // message box it is waiting for is given up, so that neither thread waits for the other.
    uiThread_->Cancel();
    if (pollThread_)
        pollThread_->Stop();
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
