#pragma once

#include "app/PelloraDlg.h"

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

namespace nelumo::test {

// Every window of the program, built as the program builds it: the main window after its
// start-up, and each dialog opened over it (not run). The main window comes first.
class AllWindows {
public:
    // Builds the dialogs over a main window whose start-up has run; the firmware dialog's
    // Browse asks fileDialogs. The dialogs of one switch open for target (by default one that
    // is not listed: their fields empty).
    AllWindows(CPelloraDlg& main, FileDialogs& fileDialogs,
               const TargetRef& target = TargetRef{ListOrigin::Monitor, 0, ""});

    // Each window with the template id it is built from.
    const std::vector<std::pair<int, QDialog*>>& windows() const { return windows_; }
    QDialog* Window(int templateId) const;

private:
    std::vector<std::unique_ptr<QDialog>> dialogs_;
    std::vector<std::pair<int, QDialog*>> windows_;
};

} // namespace nelumo::test
