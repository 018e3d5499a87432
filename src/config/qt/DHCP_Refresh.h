#pragma once

#include "config/DeviceConfiguration.h"
#include "platform/qt/TemplateDialog.h"

namespace nelumo {

// The DHCP Refresh dialog: the switch's password. Apply renews the group membership, asks
// the switch to renew its DHCP lease and closes the dialog.
class CDHCP_Refresh : public TemplateDialog {
public:
    CDHCP_Refresh(QWidget* parent, DeviceConfiguration& configuration);
    void OnApply();

private:
    DeviceConfiguration& configuration_;
};

} // namespace nelumo
