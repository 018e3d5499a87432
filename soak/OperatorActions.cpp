/*
 * Drives the main window the way an operator would: clicking buttons, running menu commands and
 * setting list selections. Each action measures its effect from the Monitor List's row count.
 * Dialogs that block in their own modal loop are handled by WithModal. A timer started before the
 * dialog opens fires inside the dialog's loop and fills it in once it becomes the active modal
 * widget. WaitUntil spins a nested loop until a condition holds or time runs out.
 */
#include "OperatorActions.h"

#include "config/qt/Configuration_Set.h"
#include "firmware/qt/Firmware_Upgrade.h"
#include "support/ModalDialogs.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace nelumo::soak {

using namespace ui;

namespace {

// Calls open, which shows a modal window of type T and returns once it has closed; step runs
// inside the window's event loop as soon as it is the active modal window. The poll ends
// with this call, so a window that never opened leaves nothing behind. Returns whether the
// step ran.
template <typename T>
bool WithModal(const std::function<void()>& open, const std::function<void(T*)>& step) {
    bool ran = false;
    QTimer poll;
    // Stopping the poll first lets step run only once, even when step spins the event loop itself.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* window = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            poll.stop();
            ran = true;
            step(window);
        }
    });
    poll.start(10);
    // open blocks until the modal window closes. ran stays false if no T ever became the active
    // modal widget.
    open();
    return ran;
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int checkMs) {
    // A condition that already holds returns without entering a loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(checkMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The condition is checked once more, so one that turned true at the timeout still counts.
    return done();
}

void OperatorActions::Click(int id) {
    // Assumes the control with this id is a push button.
    static_cast<QPushButton*>(window_.Control(id))->click();
}

void OperatorActions::ClearSelections() {
    // Both lists are cleared, so the button pressed next sees only the rows this action selects.
    for (QtContentList* list : {&window_.discoveryList(), &window_.monitorList()})
        for (const int row : list->SelectedRows())
            list->SetSelected(row, false);
}

int OperatorActions::MonitorRow(const std::string& ipText) const {
    QtContentList& list = window_.monitorList();
    // Compares column 1 with the text and returns the first match, or -1 when the switch is not
    // listed.
    for (int row = 0; row < list.RowCount(); ++row)
        if (list.Text(row, 1) == ipText)
            return row;
    return -1;
}

bool OperatorActions::SelectMonitoredAlone(const std::string& ipText) {
    ClearSelections();
    const int row = MonitorRow(ipText);
    if (row < 0)
        return false;
    window_.monitorList().SetSelected(row, true);
    return true;
}

void OperatorActions::Discover() {
    Click(IDC_DISCOVER);
}

int OperatorActions::AddAllDiscovered() {
    ClearSelections();
    QtContentList& discovered = window_.discoveryList();
    for (int row = 0; row < discovered.RowCount(); ++row)
        discovered.SetSelected(row, true);
    const int before = window_.monitorList().RowCount();
    Click(IDC_ADD_TO_MONITOR);
    // The net change in rows, not the number selected.
    return window_.monitorList().RowCount() - before;
}

int OperatorActions::DeleteMonitored(const std::vector<std::string>& ipTexts) {
    ClearSelections();
    for (const std::string& ipText : ipTexts)
        if (const int row = MonitorRow(ipText); row >= 0)
            window_.monitorList().SetSelected(row, true);
    const int before = window_.monitorList().RowCount();
    Click(IDC_DELETE_ITEM); // "Delete entry?" is answered OK
    return before - window_.monitorList().RowCount();
}

void OperatorActions::Save() {
    window_.RunCommand(ID_MONITOR_SAVE);
}

void OperatorActions::SaveAs(const std::string& path) {
    // The answer is queued before the command runs, so the file dialog it opens finds the path.
    fileDialogs_.answers.push_back(path);
    window_.RunCommand(ID_MONITOR_SAVE_AS);
}

int OperatorActions::Load(const std::string& path) {
    fileDialogs_.answers.push_back(path);
    const int before = window_.monitorList().RowCount();
    window_.RunCommand(ID_MONITOR_LOAD);
    return window_.monitorList().RowCount() - before;
}

bool OperatorActions::Configure(const std::string& ipText, const std::string& systemName,
                                const std::string& password) {
    if (!SelectMonitoredAlone(ipText))
        return false;
    bool accepted = false;
    const bool opened = WithModal<CConfiguration_Set>(
        [this] { Click(IDC_CONFIGURE); },
        [&](CConfiguration_Set* dialog) {
            // Accepted only if the dialog emits accepted, which means it took the input and closed
            // itself.
            QObject::connect(dialog, &QDialog::accepted, [&accepted] { accepted = true; });
            dialog->Get<QLineEdit>(IDC_CONFIG_SYSTEM_NAME)
                ->setText(QString::fromStdString(systemName));
            dialog->Get<QLineEdit>(IDC_CONFIG_PASSWORD)->setText(QString::fromStdString(password));
            // A dialog that refused its input would wait for a person: it is cancelled.
            test::CancelIfStillOpen(dialog, 15000);
            dialog->Get<QPushButton>(IDC_CONFIG_SET)->click();
        });
    return opened && accepted;
}

bool OperatorActions::Upgrade(const std::string& ipText, const std::string& file,
                              const std::string& password, int timeoutMs,
                              std::vector<std::string>& states) {
    if (!SelectMonitoredAlone(ipText))
        return false;
    bool closedByItself = false;
    const bool opened = WithModal<CFirmware_Upgrade>(
        [this] { Click(IDC_UPGRADE_FIRMWARE); },
        [&](CFirmware_Upgrade* upgrade) {
            QLineEdit* state = upgrade->Get<QLineEdit>(IDC_FIRMWARE_STATE);
            // Connected with the box as context, so the connection ends with the dialog.
            QObject::connect(state, &QLineEdit::textChanged, state, [&states](const QString& text) {
                states.push_back(text.toStdString());
            });
            upgrade->Get<QLineEdit>(IDC_FIRMWARE_PASSWORD)
                ->setText(QString::fromStdString(password));
            upgrade->Get<QLineEdit>(IDC_FIRMWARE_PATH)->setText(QString::fromStdString(file));
            upgrade->Get<QPushButton>(IDC_FIRMWARE_START)->click();
            // Checks every 20 ms until the window hides or timeoutMs passes.
            closedByItself = WaitUntil([upgrade] { return !upgrade->isVisible(); }, timeoutMs, 20);
            // Rejecting a window still open ends its modal loop, so WithModal can return.
            if (upgrade->isVisible())
                upgrade->reject();
        });
    return opened && closedByItself;
}

} // namespace nelumo::soak
