#include "app/PelloraApp.h"

#include "app/PelloraDlg.h"
#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "platform/qt/PicturePixmaps.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtTimers.h"
#include "platform/qt/WindowStyle.h"
#include "settings/CfgFolder.h"
#include "ui/ControlIds.h"

namespace nelumo {

CPelloraApp::CPelloraApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Nelumo"));
    // The task bar finds the desktop entry, and with it the icon, by this name.
    setDesktopFileName(QStringLiteral("org.nelumo.Nelumo"));
    setWindowIcon(PictureIcon(ui::IDI_PROGRAM));
    setStyle(new WindowStyle);
}

int RunMainWindow(CPelloraDlg& dialog) {
    // The whole start-up runs before the window appears: its messages show on their own,
    // and a window that must close never shows.
    if (!dialog.OnInitDialog()) {
        return 0;
    }
    dialog.exec();
    return 0;
}

int CPelloraApp::InitInstance() {
    QtMessageBoxes boxes;
    QtTimers timers;
    QtFileDialogs fileDialogs;
    QtDesktop desktop;
    SystemClock clock;
    CPelloraDlg dialog(MainWindowServices{boxes, timers, &UdpSocket::Create, OpenCfgFolder(),
                                          fileDialogs, desktop, clock, nullptr,
                                          ListLocalInterfaces});
    boxes.SetOwner(&dialog);
    fileDialogs.SetOwner(&dialog);
    timers.SetContext(&dialog);
    return RunMainWindow(dialog);
}

} // namespace nelumo
