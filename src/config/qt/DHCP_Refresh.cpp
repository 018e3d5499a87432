#include "config/qt/DHCP_Refresh.h"

#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>

namespace nelumo {

using namespace ui;

CDHCP_Refresh::CDHCP_Refresh(QWidget* parent, DeviceConfiguration& configuration)
    : TemplateDialog(parent, DhcpRefreshTemplate(), false), configuration_(configuration) {
    Get<QLineEdit>(IDC_DHCP_PASSWORD)->setMaxLength(int(kMaxFieldLength));
    Get<QPushButton>(IDC_DHCP_APPLY)->setDefault(true);
    OnClicked(IDC_DHCP_APPLY, [this] { OnApply(); });
    OnClicked(IDCANCEL, [this] { reject(); });
}

void CDHCP_Refresh::OnApply() {
    configuration_.RejoinThen(ResumeAfterWait([this] {
        configuration_.RefreshDhcp(Get<QLineEdit>(IDC_DHCP_PASSWORD)->text().toStdString());
        accept();
    }));
}

} // namespace nelumo
