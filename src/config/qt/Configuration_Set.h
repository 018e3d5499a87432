#pragma once

#include "config/DeviceConfiguration.h"
#include "platform/Notices.h"
#include "platform/qt/TemplateDialog.h"

namespace nelumo {

// The Configuration setting dialog: one switch's addresses, names, trap receiver, DHCP
// client and group interval. Set sends them in one set request and closes the dialog; a
// refused field keeps it open. Enter and Escape neither press a button nor close it.
class CConfiguration_Set : public TemplateDialog {
public:
    // target: the switch chosen; rows: what its launcher counted of each list.
    CConfiguration_Set(QWidget* parent, DeviceConfiguration& configuration, TargetRef target,
                       ScannedRows rows, Notices& notices);

    // What the fields hold now.
    ConfigurationForm Form() const;
    void OnSet();

private:
    void Show(const ConfigurationView& view);
    void OnDhcpChoice(bool enable);

    DeviceConfiguration& configuration_;
    const TargetRef target_;
    const ScannedRows rows_;
    Notices& notices_;
    bool groupIntervalInUse_ = false;
};

} // namespace nelumo
