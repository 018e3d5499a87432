/*
 * Builds the About box from its dialog template, sets the program icon, and makes OK the default
 * button, which accepts the dialog when it is clicked.
 */
#include "app/AboutDlg.h"

#include "platform/qt/PicturePixmaps.h"
#include "platform/qt/TemplateWindow.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QPushButton>

namespace nelumo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    TemplateControls controls = BuildTemplateWindow(this, ui::AboutTemplate());
    setWindowIcon(PictureIcon(ui::IDI_PROGRAM));
    auto* ok = controls.Get<QPushButton>(ui::IDOK);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace nelumo
