/*
 * This is the Qt side of the DHCP refresh dialog: one password field capped at kMaxFieldLength,
 * with Apply as the default button. Apply renews group membership, then after the wait reads the
 * password and calls RefreshDhcp. The dialog closes unless the outcome is a check refusal.
 */
#include "config/qt/DHCP_Refresh.h"

#include "config/qt/DialogOutcome.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QPushButton>

namespace nelumo {

using namespace ui;

CDHCP_Refresh::CDHCP_Refresh(QWidget* parent, DeviceConfiguration& configuration, TargetRef target,
                             Notices& notices)
    : TemplateDialog(parent, DhcpRefreshTemplate(), false), configuration_(configuration),
      target_(std::move(target)), notices_(notices) {
    Get<QLineEdit>(IDC_DHCP_PASSWORD)->setMaxLength(int(kMaxFieldLength));
    Get<QPushButton>(IDC_DHCP_APPLY)->setDefault(true);
    OnClicked(IDC_DHCP_APPLY, [this] { OnApply(); });
    OnClicked(IDCANCEL, [this] { reject(); });
}

void CDHCP_Refresh::OnApply() {
    configuration_.RejoinThen(ResumeAfterWait([this] {
        // The password is read only after the wait and passed on as a local copy.
        const std::string password = Get<QLineEdit>(IDC_DHCP_PASSWORD)->text().toStdString();
        if (DialogCloses(configuration_.RefreshDhcp(target_, password), notices_)) {
            accept();
        }
    }));
}

} // namespace nelumo
