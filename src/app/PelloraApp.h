#pragma once

#include <QApplication>

namespace nelumo {

class CPelloraDlg;

// Runs the main window's start-up and then the window itself, modally; a start-up that
// fails ends the run before the window is shown.
int RunMainWindow(CPelloraDlg& dialog);

// The application object: runs the main window modally and ends when it closes.
class CPelloraApp : public QApplication {
public:
    CPelloraApp(int& argc, char** argv);
    int InitInstance();
};

} // namespace nelumo
