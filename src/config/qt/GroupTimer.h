#pragma once

#include "config/DeviceConfiguration.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

namespace nelumo {

// The Group Interval dialog: the workstation's group interval (0, or 120 to 1225 seconds).
// OK renews the group membership, checks the value, stores it in define.ecf and switches
// the membership keeper on or off.
class CGroupTimer : public TemplateDialog {
public:
    CGroupTimer(QWidget* parent, DeviceConfiguration& configuration, Notices& notices);
    void OnOK();

private:
    DeviceConfiguration& configuration_;
    Notices& notices_;
};

} // namespace nelumo
