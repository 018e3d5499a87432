/*
 * This is the Qt side of the password dialog, with its three fields capped at kMaxFieldLength. Set
 * gathers them into a PasswordForm and has DeviceConfiguration check them. Only a form that passes
 * leads to a group renewal, and the change is sent after the wait. A refused check posts its
 * notice and leaves the dialog open.
 */
#include "config/qt/Change_Password.h"

#include "config/qt/DialogOutcome.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>

namespace nelumo {

using namespace ui;

CChange_Password::CChange_Password(QWidget* parent, DeviceConfiguration& configuration,
                                   TargetRef target, Notices& notices)
    : TemplateDialog(parent, PasswordTemplate(), true), configuration_(configuration),
      target_(std::move(target)), notices_(notices) {
    for (int id : {IDC_PASSWORD_NEW, IDC_PASSWORD_CONFIRM, IDC_PASSWORD_ORIGINAL}) {
        Get<QLineEdit>(id)->setMaxLength(int(kMaxFieldLength));
    }
    OnClicked(IDC_PASSWORD_SET, [this] { OnSet(); });
    OnClicked(IDC_PASSWORD_CANCEL, [this] { reject(); });
}

void CChange_Password::OnSet() {
    // The field order must match PasswordForm: new, confirmation, original.
    const PasswordForm form{Get<QLineEdit>(IDC_PASSWORD_NEW)->text().toStdString(),
                            Get<QLineEdit>(IDC_PASSWORD_CONFIRM)->text().toStdString(),
                            Get<QLineEdit>(IDC_PASSWORD_ORIGINAL)->text().toStdString()};
    // The check comes before the rejoin, so a refused form costs no wait and no renewal.
    // DialogCloses' answer is not used, because the dialog stays open after any refusal here.
    if (auto checked = configuration_.CheckPassword(target_, form); !checked) {
        DialogCloses(checked.error(), notices_);
        return;
    }
    configuration_.RejoinThen(ResumeAfterWait([this] {
        // The dialog closes only when DialogCloses says so, after the send has run in the
        // callback.
        if (DialogCloses(configuration_.SendPassword(target_), notices_)) {
            accept();
        }
    }));
}

} // namespace nelumo
