// Renders every window of the program offscreen into PNG files, for docs/screenshots:
//   nelumo-screenshots <folder>
// Run inside the test LAN (scripts/screenshots): the main window discovers the simulated
// switches, puts some of them in the Monitor List and receives a trap; each dialog is then
// opened over it for one monitored switch, and a message box is raised as the program
// raises them. The window manager's frame is not there offscreen, so each picture gets a
// plain title bar with the caption and the frame's buttons the window asks for.
#include "ui/AllWindows.h"

#include "app/MainWindowParts.h"
#include "app/PelloraApp.h"
#include "app/PelloraDlg.h"
#include "net/UdpSocket.h"
#include "platform/qt/PicturePixmaps.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtTimers.h"
#include "settings/CfgFolder.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace nelumo {
namespace {

void Wait(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window as a person sees it: a title bar over the window's own picture.
QImage Framed(QWidget* window) {
    const QPixmap client = window->grab();
    const int bar = 22, edge = 1;
    QImage image(client.width() + 2 * edge, client.height() + bar + edge, QImage::Format_ARGB32);
    image.fill(QColor(0x44, 0x4c, 0x58));
    QPainter painter(&image);
    painter.drawPixmap(edge, bar, client);
    painter.setPen(Qt::white);
    QFont font = window->font();
    font.setBold(true);
    font.setPointSize(9);
    painter.setFont(font);
    const Qt::WindowFlags flags = window->windowFlags();
    int left = 6;
    if (flags.testFlag(Qt::WindowSystemMenuHint)) {
        painter.drawPixmap(left, (bar - 16) / 2, window->windowIcon().pixmap(16, 16));
        left += 22;
    }
    painter.drawText(QRect(left, 0, image.width() - left, bar), Qt::AlignVCenter,
                     window->windowTitle());
    int right = image.width() - 8;
    auto button = [&](const QString& glyph) {
        right -= 16;
        painter.drawText(QRect(right, 0, 16, bar), Qt::AlignCenter, glyph);
        right -= 4;
    };
    if (flags.testFlag(Qt::WindowCloseButtonHint))
        button(QStringLiteral("\u2715"));
    if (flags.testFlag(Qt::WindowMinimizeButtonHint))
        button(QStringLiteral("\u2013"));
    return image;
}

bool Save(QWidget* window, const QString& folder, const char* name) {
    window->show();
    Wait(150);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + ".png";
    const bool saved = Framed(window).save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

void SendTrap(const char* address, const char* text) {
    const QByteArray control = qgetenv("NELUMO_AGENT_CONTROL");
    const QByteArray build = qgetenv("NELUMO_BUILD_DIR");
    if (control.isEmpty())
        return;
    QProcess::execute(QString::fromLocal8Bit(build + "/bin/nelumo-agent"),
                      {QStringLiteral("--send-control"), QString::fromLocal8Bit(control),
                       QStringLiteral("trap"), QLatin1String(address), QLatin1String(text)});
}

int Run(const QString& folder) {
    // A cfg folder of its own, with the settings the build made.
    QTemporaryDir cfg;
    const std::string cfgFolder = cfg.path().toStdString();
    std::filesystem::copy_file(GetCfgFolder() + "/define.ecf", cfgFolder + "/define.ecf");
    QtMessageBoxes boxes;
    QtTimers timers;
    QtFileDialogs fileDialogs;
    QtDesktop desktop;
    SystemClock clock;
    CPelloraDlg main(MainWindowServices{boxes, timers, &UdpSocket::Create, cfgFolder, fileDialogs,
                                        desktop, clock});
    boxes.SetOwner(&main);
    timers.SetContext(&main);
    if (!main.OnInitDialog())
        return 1;
    main.show();
    static_cast<QPushButton*>(main.Control(ui::IDC_DISCOVER))->click();
    Wait(2000);
    // Some switches go to the Monitor List; their polls and one trap come in.
    QtContentList& discovered = main.discoveryList();
    for (int row = 0; row < discovered.RowCount() && row < 8; row += 2)
        discovered.SetSelected(row, true);
    static_cast<QPushButton*>(main.Control(ui::IDC_ADD_TO_MONITOR))->click();
    Wait(1500);
    SendTrap("198.51.100.11", "Port 3 link down");
    Wait(1000);
    bool saved = Save(&main, folder, "main-window");

    // The dialogs open for the first monitored switch.
    main.monitorList().SetSelected(0, true);
    Station& station = main.station();
    const std::optional<SwitchRecord> first = station.lists().MonitorRecord(0);
    const TargetRef target{ListOrigin::Monitor, 0,
                           first ? std::string(FieldText(first->ipText)) : std::string()};
    station.firmware().BeginUpgrade(target);
    test::AllWindows all(main, fileDialogs, target);
    const std::pair<int, const char*> names[] = {
        {ui::IDD_REMOTE_IP, "remote-ip"},        {ui::IDD_CONFIGURATION, "configuration-setting"},
        {ui::IDD_TRAP_INFO, "trap-information"}, {ui::IDD_ABOUT, "about"},
        {ui::IDD_PASSWORD, "password-change"},   {ui::IDD_FIRMWARE, "firmware-upgrade"},
        {ui::IDD_DHCP_REFRESH, "dhcp-refresh"},  {ui::IDD_GROUP_INTERVAL, "group-interval"},
    };
    for (const auto& [id, name] : names) {
        QDialog* window = all.Window(id);
        saved = Save(window, folder, name) && saved;
        window->hide();
    }

    // A message box as the program raises it: taken while it waits for its answer.
    QTimer::singleShot(300, &main, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            saved = Save(box, folder, "message-box") && saved;
            box->close();
        }
    });
    boxes.Show("Set successful", "Information", MessageIcon::Information);
    main.Shutdown();
    return saved ? 0 : 1;
}

} // namespace
} // namespace nelumo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    nelumo::CPelloraApp app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: nelumo-screenshots <folder>\n");
        return 2;
    }
    return nelumo::Run(QString::fromLocal8Bit(argv[1]));
}
