/*
 * This is the Qt side of the group interval dialog. The field is prefilled with the current
 * multicast_timer, and OK is the default button. OK renews membership, then after the wait hands
 * the typed text to SetGroupInterval. A refusal posts its notice and keeps the dialog open; on
 * success each save message is posted and then the dialog closes.
 */
#include "config/qt/GroupTimer.h"

#include "config/GroupInterval.h"
#include "config/qt/DialogOutcome.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>

namespace nelumo {

using namespace ui;

CGroupTimer::CGroupTimer(QWidget* parent, DeviceConfiguration& configuration, Notices& notices)
    : TemplateDialog(parent, GroupIntervalTemplate(), false), configuration_(configuration),
      notices_(notices) {
    auto* field = Get<QLineEdit>(IDC_GROUP_INTERVAL_VALUE);
    field->setMaxLength(int(kGroupIntervalFieldLength));
    // multicast_timer is read with load(), once, when the dialog is built; later changes do not
    // update the field.
    field->setText(QString::number(configuration_.Settings().multicast_timer.load()));
    Get<QPushButton>(IDOK)->setDefault(true);
    OnClicked(IDOK, [this] { OnOK(); });
    OnClicked(IDCANCEL, [this] { reject(); });
}

void CGroupTimer::OnOK() {
    configuration_.RejoinThen(ResumeAfterWait([this] {
        // The text is read after the wait, so the value checked is what the field holds then.
        const std::string text = Get<QLineEdit>(IDC_GROUP_INTERVAL_VALUE)->text().toStdString();
        const auto saved = configuration_.SetGroupInterval(text);
        if (!saved) {
            // DialogCloses' answer is ignored, because a refused value always keeps this dialog
            // open.
            DialogCloses(saved.error(), notices_);
            return;
        }
        // Each message from EcfSaveMessages is posted before the dialog closes; with none, it
        // closes silently.
        for (const std::string& message : EcfSaveMessages(*saved)) {
            notices_.Post(ApplicationNotice(message));
        }
        accept();
    }));
}

} // namespace nelumo
