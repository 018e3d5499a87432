#pragma once

#include "HeldMessageBoxes.h"

#include "app/PelloraDlg.h"
#include "support/FakePlatform.h"

#include <functional>
#include <string>
#include <vector>

namespace nelumo::soak {

// Runs the event loop as the program's own does until the condition holds or the time is
// up, looking every checkMs. Returns whether it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int checkMs = 5);

// What the operator does in the main window, through its buttons, menu and dialogs. Each
// action returns once the window is done with it; the dialogs it opens are filled and
// closed from timers inside their own event loops, as in the lab tests.
class OperatorActions {
public:
    OperatorActions(CPelloraDlg& window, test::FakeFileDialogs& fileDialogs)
        : window_(window), fileDialogs_(fileDialogs) {}

    void Discover();
    // Selects every row of the Discovery List and presses "Add to Monitor List"; returns
    // how many rows the Monitor List gained.
    int AddAllDiscovered();
    // Selects the Monitor List rows of these switches and presses "Delete item"; returns how
    // many rows went.
    int DeleteMonitored(const std::vector<std::string>& ipTexts);
    void Save();
    void SaveAs(const std::string& path);
    // "Monitor load" of the file; returns how many rows the Monitor List gained.
    int Load(const std::string& path);
    // "Configure settings" of a monitored switch, with a new system name and its password.
    // True when the dialog took the input and closed; the switch answers later.
    bool Configure(const std::string& ipText, const std::string& systemName,
                   const std::string& password);
    // "Upgrade firmware" of a monitored switch: the password and file typed, Start pressed,
    // and the window left to close by itself after the transfer. True when it did within
    // timeoutMs; a window still open then is cancelled. states receives every text of the
    // Upgrade State box.
    bool Upgrade(const std::string& ipText, const std::string& file, const std::string& password,
                 int timeoutMs, std::vector<std::string>& states);

    int MonitorRow(const std::string& ipText) const;

private:
    void Click(int id);
    void ClearSelections();
    bool SelectMonitoredAlone(const std::string& ipText);

    CPelloraDlg& window_;
    test::FakeFileDialogs& fileDialogs_;
};

} // namespace nelumo::soak
