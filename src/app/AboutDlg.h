#pragma once

#include <QDialog>

namespace nelumo {

// The About box: program and protocol versions; OK, Enter or Escape closes it.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace nelumo
