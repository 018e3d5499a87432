#pragma once

#include <QApplication>

namespace nelumo {

class CPelloraDlg;

// The application object: runs the main window modally and ends when it closes.
class CPelloraApp : public QApplication {
public:
    CPelloraApp(int& argc, char** argv);
    int InitInstance();

    // The main window while it runs.
    static CPelloraDlg* mainWindow;
};

} // namespace nelumo
