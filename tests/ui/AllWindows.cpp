/*
 * Builds the program's dialogs over a main window whose start-up has already run, each wired to
 * the station's shared configuration, stores and notices. The dialogs are kept in dialogs_, so
 * they are destroyed with this object. windows_ pairs every template id, the main window's first,
 * with its window for lookup.
 */
#include "ui/AllWindows.h"

#include "app/AboutDlg.h"
#include "config/qt/Change_Password.h"
#include "config/qt/Configuration_Set.h"
#include "config/qt/DHCP_Refresh.h"
#include "config/qt/GroupTimer.h"
#include "firmware/qt/Firmware_Upgrade.h"
#include "monitoring/qt/Add_remoteIP.h"
#include "monitoring/qt/Trap_Info.h"
#include "platform/qt/PicturePixmaps.h"
#include "ui/ControlIds.h"

namespace nelumo::test {

using namespace ui;

AllWindows::AllWindows(CPelloraDlg& main, FileDialogs& fileDialogs, const TargetRef& target) {
    Station& station = main.station();
    DeviceConfiguration& configuration = station.configuration();
    windows_.emplace_back(IDD_MAIN, &main);
    // dialogs_ owns each new dialog, while windows_ keeps only the plain pointer; the main window
    // is listed in windows_ but not owned.
    auto add = [this](int templateId, QDialog* dialog) {
        dialogs_.emplace_back(dialog);
        windows_.emplace_back(templateId, dialog);
    };
    // The check handed to the dialog accepts any address.
    add(IDD_REMOTE_IP, new CAdd_remoteIP(&main, [](uint32_t) { return true; }));
    add(IDD_CONFIGURATION,
        new CConfiguration_Set(&main, configuration, target, ScannedRows{}, station.notices()));
    add(IDD_TRAP_INFO,
        new CTrap_Info(&main, station.trapStore(),
                       {PictureIcon(IDI_STATUS_WARNING), PictureIcon(IDI_STATUS_DOWN)}));
    add(IDD_ABOUT, new CAboutDlg(&main));
    add(IDD_PASSWORD, new CChange_Password(&main, configuration, target, station.notices()));
    add(IDD_FIRMWARE, new CFirmware_Upgrade(&main, station.firmware().BeginUpgrade(target),
                                            station.notices(), fileDialogs));
    add(IDD_DHCP_REFRESH, new CDHCP_Refresh(&main, configuration, target, station.notices()));
    add(IDD_GROUP_INTERVAL, new CGroupTimer(&main, configuration, station.notices()));
}

QDialog* AllWindows::Window(int templateId) const {
    // Linear search: the first window built from templateId wins, and nullptr comes back when
    // there is none.
    for (const auto& [id, window] : windows_)
        if (id == templateId)
            return window;
    return nullptr;
}

} // namespace nelumo::test
