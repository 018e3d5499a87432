#pragma once

#include "config/DeviceConfiguration.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

namespace nelumo {

// The DHCP Refresh dialog: the switch's password. Apply renews the group membership, asks
// the switch to renew its DHCP lease and closes the dialog (it stays open, with a box, when
// the switch has left its list meanwhile).
class CDHCP_Refresh : public TemplateDialog {
public:
    CDHCP_Refresh(QWidget* parent, DeviceConfiguration& configuration, TargetRef target,
                  Notices& notices);
    void OnApply();

private:
    DeviceConfiguration& configuration_;
    const TargetRef target_;
    Notices& notices_;
};

} // namespace nelumo
