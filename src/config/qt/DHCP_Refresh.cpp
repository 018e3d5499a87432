#include "config/qt/DHCP_Refresh.h"

#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>

namespace nelumo {

using namespace ui;

CDHCP_Refresh::CDHCP_Refresh(QWidget* parent, DeviceConfiguration& configuration, Notices& notices)
    : TemplateDialog(parent, DhcpRefreshTemplate(), false), configuration_(configuration),
      notices_(notices) {
    Get<QLineEdit>(IDC_DHCP_PASSWORD)->setMaxLength(int(kMaxFieldLength));
    Get<QPushButton>(IDC_DHCP_APPLY)->setDefault(true);
    OnClicked(IDC_DHCP_APPLY, [this] { OnApply(); });
    OnClicked(IDCANCEL, [this] { reject(); });
}

void CDHCP_Refresh::OnApply() {
    configuration_.RejoinThen(ResumeAfterWait([this] {
        if (auto refusal = configuration_.RefreshDhcp(
                Get<QLineEdit>(IDC_DHCP_PASSWORD)->text().toStdString())) {
            notices_.Post(Notice{refusal->text, refusal->caption});
            return;
        }
        accept();
    }));
}

} // namespace nelumo
