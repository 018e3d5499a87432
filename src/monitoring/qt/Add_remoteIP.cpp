/*
 * Builds the Remote IP dialog from its template and runs it modally. Each Apply passes the field's
 * address to the caller's callback, and the dialog closes with OK only when that callback returns
 * true.
 */
#include "monitoring/qt/Add_remoteIP.h"

#include "platform/qt/IpAddressField.h"
#include "platform/qt/TemplateWindow.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QPushButton>

namespace nelumo {

CAdd_remoteIP::CAdd_remoteIP(QWidget* parent, std::function<bool(uint32_t address)> onApply)
    : QDialog(parent), onApply_(std::move(onApply)) {
    TemplateControls controls = BuildTemplateWindow(this, ui::RemoteIpTemplate());
    field_ = controls.Get<IpAddressField>(ui::IDC_REMOTE_IP_ADDRESS);
    auto* apply = controls.Get<QPushButton>(ui::IDOK);
    apply->setAutoDefault(true);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(controls.Get<QPushButton>(ui::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    field_->setFocus();
}

void CAdd_remoteIP::OnApply() {
    // A false answer leaves the dialog open with the typed address, so the user can correct it and
    // apply again.
    if (onApply_(field_->Address()))
        accept();
}

bool RemoteIpPrompt::Run(const std::function<bool(uint32_t address)>& onApply) {
    CAdd_remoteIP dialog(owner_, onApply);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace nelumo
