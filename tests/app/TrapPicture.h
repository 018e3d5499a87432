#pragma once

#include "app/PelloraDlg.h"
#include "platform/qt/PicturePixmaps.h"
#include "ui/ControlIds.h"

#include <QImage>
#include <QLabel>

namespace nelumo::test {

// The picture the main window's trap indicator shows, as the operator sees it: IDB_TRAP,
// IDB_NO_TRAP, or 0 when it shows neither.
inline int TrapPicture(const CPelloraDlg& dialog) {
    const auto* label = qobject_cast<const QLabel*>(dialog.Control(ui::IDC_TRAP_INDICATOR));
    if (!label)
        return 0;
    const QImage shown = label->pixmap().toImage();
    if (shown.isNull())
        return 0;
    for (const int id : {ui::IDB_NO_TRAP, ui::IDB_TRAP})
        if (shown == PicturePixmap(id).toImage())
            return id;
    return 0;
}

} // namespace nelumo::test
