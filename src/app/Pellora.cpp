/*
 * Runs the main window as the application's modal dialog. It builds the window on the Qt-backed
 * services, sets the box, file-dialog and timer owners to it, and starts it up from the event loop
 * once exec is running. mainWindow points at the dialog only while exec runs.
 */
#include "app/Pellora.h"

#include "app/PelloraDlg.h"
#include "net/UdpSocket.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtTimers.h"
#include "settings/CfgFolder.h"

#include <QTimer>

namespace nelumo {

// This is null outside InitInstance's exec, and is set back to null once the window has closed.
CPelloraDlg* CPelloraApp::mainWindow = nullptr;

CPelloraApp::CPelloraApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Nelumo"));
}

int CPelloraApp::InitInstance() {
    // The services are locals, so they outlive the dialog, which is declared after them and
    // destroyed before them.
    QtMessageBoxes boxes;
    QtTimers timers;
    QtFileDialogs fileDialogs;
    QtDesktop desktop;
    SystemClock clock;
    CPelloraDlg dialog(MainWindowServices{boxes, timers, &UdpSocket::Create, GetCfgFolder(),
                                          fileDialogs, desktop, clock});
    boxes.SetOwner(&dialog);
    fileDialogs.SetOwner(&dialog);
    timers.SetContext(&dialog);
    mainWindow = &dialog;
    // The window appears first, then starts up, so that start-up messages have an owner.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (!dialog.OnInitDialog())
            dialog.reject();
    });
    dialog.exec();
    mainWindow = nullptr;
    // The result is 0 however the window closed.
    return 0;
}

} // namespace nelumo
