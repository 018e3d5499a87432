#include "config/qt/Change_Password.h"

#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>

namespace nelumo {

using namespace ui;

CChange_Password::CChange_Password(QWidget* parent, DeviceConfiguration& configuration,
                                   MessageBoxes& boxes)
    : TemplateDialog(parent, PasswordTemplate(), true), configuration_(configuration),
      boxes_(boxes) {
    for (int id : {IDC_PASSWORD_NEW, IDC_PASSWORD_CONFIRM, IDC_PASSWORD_ORIGINAL}) {
        Get<QLineEdit>(id)->setMaxLength(int(kMaxFieldLength));
    }
    OnClicked(IDC_PASSWORD_SET, [this] { OnSet(); });
    OnClicked(IDC_PASSWORD_CANCEL, [this] { reject(); });
}

void CChange_Password::OnSet() {
    const PasswordForm form{Get<QLineEdit>(IDC_PASSWORD_NEW)->text().toStdString(),
                            Get<QLineEdit>(IDC_PASSWORD_CONFIRM)->text().toStdString(),
                            Get<QLineEdit>(IDC_PASSWORD_ORIGINAL)->text().toStdString()};
    if (auto refusal = configuration_.CheckPassword(form)) {
        boxes_.Show(refusal->text, refusal->caption, MessageIcon::Error);
        return;
    }
    configuration_.RejoinThen(ResumeAfterWait([this] {
        if (auto refusal = configuration_.SendPassword()) {
            boxes_.Show(refusal->text, refusal->caption, MessageIcon::Error);
            return;
        }
        accept();
    }));
}

} // namespace nelumo
