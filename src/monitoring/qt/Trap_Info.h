#pragma once

#include "monitoring/TrapInfoList.h"
#include "platform/qt/QtListView.h"

#include <QDialog>

#include <memory>

namespace nelumo {

// The Trap information window: the stored traps, read marks, sorting and "Clear all".
// Traps that arrive while it is open show at the next opening.
class CTrap_Info : public QDialog {
public:
    CTrap_Info(QWidget* parent, TrapStore& store, std::vector<QIcon> statusImages);
    QtListView& list() { return *list_; }

private:
    std::unique_ptr<QtListView> list_;
    std::unique_ptr<TrapInfoList> logic_;
};

} // namespace nelumo
