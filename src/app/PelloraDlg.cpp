/*
 * The main window builds its menu, controls and two lists from templates, then hands the lists'
 * selections, the notice presenter and two control callbacks to MainWindowParts. After that it
 * routes each button, menu item, header click, mouse click and socket read to the part that
 * handles it. The constructor only wires things up. OnInitDialog runs start-up in a fixed order
 * and must come before the window is used. Shutdown acts only on its first call; the two exit
 * handlers, the close event and the destructor all call it. It stops the liveness timer and the
 * socket notifiers before the parts shut down.
 */
#include "app/PelloraDlg.h"

#include "app/AboutDlg.h"
#include "config/qt/Change_Password.h"
#include "config/qt/Configuration_Set.h"
#include "config/qt/DHCP_Refresh.h"
#include "config/qt/GroupTimer.h"
#include "devices/DeviceColumns.h"
#include "firmware/qt/Firmware_Upgrade.h"
#include "monitoring/qt/Add_remoteIP.h"
#include "monitoring/qt/Trap_Info.h"
#include "platform/qt/InertKeys.h"
#include "platform/qt/PicturePixmaps.h"
#include "platform/qt/QtNoticePresenter.h"
#include "texts/OutcomeNotices.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>

namespace nelumo {

using namespace ui;

namespace {
// These are the refresh menu items. OnRefreshTime keeps exactly one of them checked.
constexpr int kRefreshTimeItems[] = {ID_REFRESH_15S, ID_REFRESH_30S, ID_REFRESH_1MIN,
                                     ID_REFRESH_2MIN, ID_REFRESH_5MIN};
}

CPelloraDlg::CPelloraDlg(MainWindowServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)),
      presenter_(std::make_unique<QtNoticePresenter>(services_.boxes)) {
    // The menu is filled before the controls are placed, so that they start below it; it
    // is attached and becomes usable during start-up.
    menuBar_ = new QMenuBar(this);
    menuItems_ = BuildMenu(menuBar_, MainMenu());
    menuBar_->setEnabled(false);
    controls_ = BuildTemplateWindow(this, MainWindowTemplate(), menuBar_);
    discoveryList_ = std::make_unique<QtContentList>(controls_.Get<QTreeView>(IDC_DISCOVERY_LIST));
    monitorList_ = std::make_unique<QtContentList>(controls_.Get<QTreeView>(IDC_MONITOR_LIST));
    discoveryList_->view()->setAccessibleName(QStringLiteral("Discovery List"));
    monitorList_->view()->setAccessibleName(QStringLiteral("Monitor List"));

    // When the services give no prompt, the window owns a Remote IP prompt and prompt_ points at
    // it; otherwise prompt_ points at the given one.
    prompt_ = services_.addressPrompt;
    if (!prompt_) {
        ownPrompt_ = std::make_unique<RemoteIpPrompt>(this);
        prompt_ = ownPrompt_.get();
    }
    parts_ = std::make_unique<MainWindowParts>(
        services_,
        MainWindowControls{
            *discoveryList_, *monitorList_, *presenter_,
            [this](bool enabled) { Control(IDC_DHCP_REFRESH)->setEnabled(enabled); },
            [this](TrapIndicator indicator) {
                // A trap that has arrived shows IDB_TRAP; any other indicator value shows
                // IDB_NO_TRAP.
                SetTrapIndicator(indicator == TrapIndicator::TrapArrived ? IDB_TRAP : IDB_NO_TRAP);
            }});
    // The lists show the tables' rows; their selections were handed to the parts above.
    discoveryList_->Show(parts_->station().lists().DiscoveryRows());
    monitorList_->Show(parts_->station().lists().MonitorRows());
    ConnectControls();
    ConnectLists();
    // Enter and Escape neither press a button nor close the window.
    InertKeys::Install(this);
}

CPelloraDlg::~CPelloraDlg() {
    Shutdown();
}

QAction* CPelloraDlg::MenuItem(int commandId) const {
    auto found = menuItems_.find(commandId);
    // This gives null for an id with no menu item, for example Group Interval after OnInitDialog
    // has removed it.
    return found == menuItems_.end() ? nullptr : found->second;
}

void CPelloraDlg::RunCommand(int commandId) {
    // Triggering the action runs the same handler as choosing the item in the menu; an unknown id
    // does nothing.
    if (QAction* item = MenuItem(commandId)) {
        item->trigger();
    }
}

bool CPelloraDlg::OnInitDialog() {
    setWindowIcon(PictureIcon(IDI_PROGRAM));
    AttachMenu();
    // The refresh time is set before anything polls, and the trap store is emptied before any
    // socket can deliver a trap.
    parts_->SetRefreshSeconds(kDefaultRefreshSeconds);
    parts_->station().trapStore().Clear();
    SetTrapIndicator(IDB_NO_TRAP);
    parts_->LoadSettings();
    // Once the settings are read, Group Interval is hidden and removed from menuItems_ when the
    // feature is off. From then on MenuItem and RunCommand find nothing for it.
    if (!parts_->station().settings().GroupIntervalFeatureOn()) {
        if (QAction* item = MenuItem(ID_GROUP_INTERVAL)) {
            item->setVisible(false);
            menuItems_.erase(ID_GROUP_INTERVAL);
        }
    }
    // The Group Interval column follows the settings just read.
    discoveryList_->model()->ColumnsChanged();
    monitorList_->model()->ColumnsChanged();
    // The Monitor List model gets its status images before LoadMonitorList puts rows into it.
    CreateStatusImageList();
    parts_->LoadMonitorList();
    // If CreateSockets fails, Shutdown runs at once, the waiting notices are shown, and false
    // tells the caller to close the window; polling, the liveness timer and the notifiers never
    // start.
    if (!parts_->CreateSockets()) {
        // The window closes at the end of start-up; nothing is left running. What start-up
        // had to say is shown before the program ends.
        Shutdown();
        presenter_->ShowWaiting();
        return false;
    }
    parts_->StartPolling();
    StartLivenessTimer();
    parts_->station().BeginSession();
    // DHCP Refresh starts out disabled; after this, the parts' setDhcpRefreshEnabled callback
    // turns it on and off.
    Control(IDC_DHCP_REFRESH)->setEnabled(false);
    parts_->StartMembershipKeeper();
    // Sockets are watched only once they all exist; WatchSocket skips any socket whose handle is
    // negative.
    for (DatagramSocket* socket : parts_->station().ReceivingSockets()) {
        WatchSocket(*socket);
    }
    // What start-up had to say is shown before the window appears.
    presenter_->ShowWaiting();
    return true;
}

void CPelloraDlg::AttachMenu() {
    // Each refresh item is dereferenced without a check, so the menu template must contain all
    // five.
    menuBar_->setEnabled(true);
    for (int id : kRefreshTimeItems) {
        MenuItem(id)->setCheckable(true);
        connect(MenuItem(id), &QAction::triggered, this, [this, id] { OnRefreshTime(id); });
    }
    // The 15 s item starts out checked, and a choice made later moves the check through
    // OnRefreshTime.
    MenuItem(ID_REFRESH_15S)->setChecked(true);
    MonitorListFile& file = parts_->station().monitorFile();
    EventLog& log = parts_->station().eventLog();
    auto onMenu = [this](int id, std::function<void()> handler) {
        connect(MenuItem(id), &QAction::triggered, this, std::move(handler));
    };
    onMenu(ID_FILE_EXIT, [this] { OnFileExit(); });
    onMenu(ID_ABOUT, [this] { OnAbout(); });
    // file and log are references into the station that parts_ owns, and parts_ lives as long as
    // the window and its connections.
    onMenu(ID_MONITOR_SAVE, [&file] { file.Save(); });
    onMenu(ID_MONITOR_SAVE_AS, [this, &file] {
        // The dialog adds the extension to a name typed without one, so that its overwrite
        // question is asked for the file that is written.
        if (const auto path = services_.fileDialogs.SaveFile(
                MonitorFileFilter(), kSaveAsOfferedName, kMonitorFileSuffix)) {
            // When the dialog is cancelled there is no path, and nothing is written.
            file.SaveTo(*path);
        }
    });
    onMenu(ID_MONITOR_LOAD, [this, &file] {
        if (const auto path =
                services_.fileDialogs.OpenFile(MonitorFileFilter(), kMonitorFileName)) {
            file.LoadFrom(*path);
        }
    });
    onMenu(ID_VIEW_LOG, [this, &log] {
        // Every line logged so far is in the file the editor opens.
        log.Flush();
        services_.desktop.OpenTextFile(log.ViewLogPath());
    });
    onMenu(ID_CLEAR_LOG, [&log] { log.ClearLog(); });
    // Group Interval is connected only if it is still in the menu.
    if (QAction* item = MenuItem(ID_GROUP_INTERVAL)) {
        connect(item, &QAction::triggered, this, [this] { OnGroupInterval(); });
    }
}

void CPelloraDlg::OnRefreshTime(int commandId) {
    // Checking the chosen item and unchecking the others makes the five items act as a radio
    // group.
    for (int id : kRefreshTimeItems) {
        MenuItem(id)->setChecked(id == commandId);
    }
    parts_->SetRefreshSeconds(RefreshSecondsOf(commandId));
}

void CPelloraDlg::CreateStatusImageList() {
    // The model gets its status images in this order: warning first, then down.
    statusImages_ = {PictureIcon(IDI_STATUS_WARNING), PictureIcon(IDI_STATUS_DOWN)};
    monitorList_->model()->SetImages(statusImages_);
}

void CPelloraDlg::StartLivenessTimer() {
    // The timer's parent is the window, so it is deleted with the window; Shutdown only stops it.
    livenessTimer_ = new QTimer(this);
    // A coarse timer may drift by 5 %; the liveness check keeps its 5 seconds.
    livenessTimer_->setTimerType(Qt::PreciseTimer);
    livenessTimer_->setInterval(kLivenessPeriodMs);
    connect(livenessTimer_, &QTimer::timeout, this,
            [this] { parts_->station().liveness().OnTick(); });
    livenessTimer_->start();
}

void CPelloraDlg::SetTrapIndicator(int bitmapId) {
    // Every trap lights the indicator: only a change of picture is drawn.
    if (bitmapId == trapIndicator_) {
        return;
    }
    trapIndicator_ = bitmapId;
    // When the template has no indicator label, only trapIndicator_ is updated.
    if (auto* picture = controls_.Get<QLabel>(IDC_TRAP_INDICATOR)) {
        picture->setPixmap(PicturePixmap(bitmapId));
    }
}

void CPelloraDlg::WatchSocket(DatagramSocket& socket) {
    // A socket with a negative handle gets no notifier, so nothing is ever read from it through
    // the window.
    if (socket.Handle() < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(socket.Handle(), QSocketNotifier::Read, this);
    // The lambda holds a reference to the socket, so the socket must outlive the notifier;
    // Shutdown disables every notifier in notifiers_.
    connect(notifier, &QSocketNotifier::activated, this,
            [this, &socket] { parts_->station().dispatcher().ReadAndDispatch(socket); });
    notifiers_.push_back(notifier);
}

void CPelloraDlg::ConnectControls() {
    auto onClick = [this](int id, std::function<void()> handler) {
        connect(controls_.Get<QPushButton>(id), &QPushButton::clicked, this, std::move(handler));
    };
    // Lambdas that capture parts by reference depend on parts_ being kept for the window's whole
    // lifetime.
    MainWindowParts& parts = *parts_;
    onClick(IDC_DISCOVER, [&parts] {
        Notices& notices = parts.station().notices();
        parts.station().discovery().OnDiscover([&notices](const Outcome& sent) {
            // The Discover outcome is posted only when NoticeOf gives a notice for it.
            if (const std::optional<Notice> notice = NoticeOf(sent)) {
                notices.Post(*notice);
            }
        });
    });
    onClick(IDC_EXIT, [this] { OnExitButton(); });
    onClick(IDC_ADD_TO_MONITOR, [&parts] { parts.gestures().AddSelectedToMonitor(); });
    onClick(IDC_VIEW_TRAP, [this] { OnViewTrap(); });
    onClick(IDC_ADD_ITEM, [this] { OnAddItem(); });
    onClick(IDC_DELETE_ITEM, [this] { OnDeleteItem(); });
    onClick(IDC_ACCESS_WEB, [&parts] { parts.webAccess().OnAccessWeb(); });
    onClick(IDC_CONFIGURE, [this] { OnDeviceCommand(DeviceCommand::ConfigureSettings); });
    onClick(IDC_CHANGE_PASSWORD, [this] { OnDeviceCommand(DeviceCommand::ChangePassword); });
    onClick(IDC_DHCP_REFRESH, [this] { OnDeviceCommand(DeviceCommand::DhcpRefresh); });
    onClick(IDC_UPGRADE_FIRMWARE, [this] { OnDeviceCommand(DeviceCommand::UpgradeFirmware); });
}

void CPelloraDlg::ConnectLists() {
    struct Wiring {
        QtContentList& list;
        MainList which;
    };
    // Each list gets three hookups: sorting by a header click, the selection handler and the
    // viewport event filter.
    for (Wiring w :
         {Wiring{*discoveryList_, MainList::Discovery}, Wiring{*monitorList_, MainList::Monitor}}) {
        QTreeView* view = w.list.view();
        view->header()->setSectionsClickable(true);
        connect(view->header(), &QHeaderView::sectionClicked, this,
                [this, which = w.which](int column) {
                    parts_->sorting().OnColumnClick(which, column);
                });
        // A selection change in one list clears the other; the clearing itself does not
        // count as a change of the other list.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, which = w.which] {
                    // The guard stops re-entry. For example, a change in the Discovery List runs
                    // OnDiscoveryItemChanging, which clears the Monitor List's selection; the
                    // Monitor List's own signal then arrives while changingSelection_ is true and
                    // returns at once.
                    if (changingSelection_) {
                        return;
                    }
                    changingSelection_ = true;
                    if (which == MainList::Discovery) {
                        parts_->selection().OnDiscoveryItemChanging();
                    } else {
                        parts_->selection().OnMonitorItemChanging();
                    }
                    changingSelection_ = false;
                });
        // The filter sits on the viewport, so clicks on the empty space below the rows reach
        // eventFilter too.
        view->viewport()->installEventFilter(this);
    }
}

bool CPelloraDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool discovery = watched == discoveryList_->view()->viewport();
    const bool monitor = watched == monitorList_->view()->viewport();
    if (!discovery && !monitor) {
        // Any object other than the two viewports goes straight to the dialog's own filter.
        return QDialog::eventFilter(watched, event);
    }
    // The cast is made only inside the lambda, which is called only after the event type has been
    // checked to be a mouse event.
    const auto button = [event] { return static_cast<QMouseEvent*>(event)->button(); };
    // Clicks anywhere in a list, rows or empty space, like the list's own notifications.
    // Only the left button clicks and double-clicks; a right click leaves what Qt's own
    // selection did, and the DHCP Refresh button follows the selection it left.
    if (event->type() == QEvent::MouseButtonRelease &&
        (button() == Qt::LeftButton || button() == Qt::RightButton)) {
        // A zero-delay single shot runs the handler after the release has reached the view, so the
        // handler sees the selection that Qt's own processing left.
        QTimer::singleShot(0, this, [this, discovery] {
            discovery ? parts_->selection().OnDiscoveryClick()
                      : parts_->selection().OnMonitorClick();
        });
    } else if (event->type() == QEvent::MouseButtonDblClick && button() == Qt::LeftButton) {
        QTimer::singleShot(0, this, [this, discovery] {
            discovery ? parts_->gestures().OnDiscoveryDoubleClick()
                      : parts_->webAccess().OnMonitorDoubleClick();
        });
    }
    // The event is passed on, so the view still selects rows and scrolls as usual.
    return QDialog::eventFilter(watched, event);
}

void CPelloraDlg::OnDeviceCommand(DeviceCommand command) {
    DeviceConfiguration& configuration = parts_->station().configuration();
    TargetSelection& launcher = parts_->launcher();
    const Expected<TargetRef, CheckId> target = launcher.Launch(command);
    // If no target can be taken, the check's notice is posted and no dialog opens.
    if (!target) {
        parts_->station().notices().Post(CheckNotice(target.error()));
        return;
    }
    switch (command) {
    case DeviceCommand::ConfigureSettings: {
        // Configure settings alone also gets the launcher's stored rows of both lists.
        const ScannedRows rows{launcher.StoredMonitorRows(), launcher.StoredDiscoveryRows()};
        CConfiguration_Set dialog(this, configuration, *target, rows, *presenter_);
        dialog.exec();
        break;
    }
    case DeviceCommand::ChangePassword: {
        CChange_Password dialog(this, configuration, *target, *presenter_);
        dialog.exec();
        break;
    }
    case DeviceCommand::DhcpRefresh: {
        CDHCP_Refresh dialog(this, configuration, *target, *presenter_);
        dialog.exec();
        break;
    }
    case DeviceCommand::UpgradeFirmware:
        // A firmware upgrade takes its own path, which runs its own checks before the dialog
        // opens.
        OnUpgradeFirmware();
        break;
    }
}

void CPelloraDlg::OnUpgradeFirmware() {
    FirmwareUpgrade& firmware = parts_->station().firmware();
    const TargetRef& target = parts_->launcher().Target();
    const Expected<UpgradeCheck, Outcome> checked = firmware.CheckUpgrade(target);
    // A failed check is reported only when NoticeOf gives a box for it; either way, the upgrade
    // stops.
    if (!checked) {
        if (const std::optional<Notice> box = NoticeOf(checked.error())) {
            parts_->station().notices().Post(*box);
        }
        return;
    }
    // When there is no local subnet, the operator is asked; any answer but Yes cancels the
    // upgrade.
    if (*checked == UpgradeCheck::NoLocalSubnet &&
        presenter_->Ask(NoSubnetQuestion()) != MessageResult::Yes) {
        return;
    }
    // Modal to the main window, which keeps receiving, polling and ticking.
    CFirmware_Upgrade dialog(this, firmware.BeginUpgrade(target), *presenter_,
                             services_.fileDialogs);
    dialog.exec();
}

void CPelloraDlg::OnAddItem() {
    MonitorListEditing& editing = parts_->station().editing();
    // When the list has no room, this is reported before the prompt is shown, so the operator
    // never types an address that cannot be added.
    if (auto room = editing.CanAdd(); !room) {
        parts_->station().notices().Post(CheckNotice(room.error()));
        return;
    }
    uint32_t address = 0;
    // The callback checks each typed address. A failing one is reported and the callback returns
    // false; only an accepted one is stored in address.
    const bool applied = prompt_->Run([this, &address](uint32_t typed) {
        if (auto checked = MonitorListEditing::CheckTypedAddress(typed); !checked) {
            presenter_->Post(CheckNotice(checked.error()));
            return false;
        }
        address = typed;
        return true;
    });
    if (!applied) {
        return;
    }
    // The address is added only after the prompt reports that it was applied; the outcome is
    // posted if it has a notice.
    if (const std::optional<Notice> notice = NoticeOf(editing.AddTypedAddress(address))) {
        parts_->station().notices().Post(*notice);
    }
}

void CPelloraDlg::OnDeleteItem() {
    ListGestures& gestures = parts_->gestures();
    // With nothing selected in the Monitor List, no question is asked.
    if (!gestures.HasMonitorSelection()) {
        return;
    }
    const MessageBoxRequest question{kWarningCaption, kDeleteEntryQuestion, MessageIcon::Warning,
                                     MessageButtons::OkCancel};
    if (presenter_->Ask(question) == MessageResult::Ok) {
        gestures.DeleteSelected();
    }
}

void CPelloraDlg::OnGroupInterval() {
    CGroupTimer dialog(this, parts_->station().configuration(), *presenter_);
    dialog.exec();
}

void CPelloraDlg::OnViewTrap() {
    // The trap store is told first; its window then opens modally, with the same status images as
    // the Monitor List.
    parts_->station().trapStore().OnViewTrap();
    CTrap_Info window(this, parts_->station().trapStore(), statusImages_);
    window.exec();
}

void CPelloraDlg::Shutdown() {
    // After the first call, shutDown_ makes every later call return at once.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    // The timer and the notifiers are stopped before the parts shut down, so no tick or read
    // handler runs during or after the station's shutdown. The timer is null when start-up ended
    // before StartLivenessTimer.
    if (livenessTimer_) {
        livenessTimer_->stop();
    }
    for (QSocketNotifier* notifier : notifiers_) {
        notifier->setEnabled(false);
    }
    parts_->Shutdown();
}

void CPelloraDlg::OnExitButton() {
    Shutdown();
    // The Exit button closes the window with Accepted; File Exit closes it with Rejected.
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

void CPelloraDlg::closeEvent(QCloseEvent* event) {
    // Closing from the title bar also goes through Shutdown before the dialog closes.
    Shutdown();
    QDialog::closeEvent(event);
}

} // namespace nelumo
