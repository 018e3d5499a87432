#pragma once

#include "config/DeviceConfiguration.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

namespace nelumo {

// The Password_change dialog: the new password twice and the current one. Set checks them,
// renews the group membership, sends one password change and closes the dialog. Enter and
// Escape neither press a button nor close it.
class CChange_Password : public TemplateDialog {
public:
    CChange_Password(QWidget* parent, DeviceConfiguration& configuration, TargetRef target,
                     Notices& notices);
    void OnSet();

private:
    DeviceConfiguration& configuration_;
    const TargetRef target_;
    Notices& notices_;
};

} // namespace nelumo
