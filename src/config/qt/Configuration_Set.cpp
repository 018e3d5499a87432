/*
 * This is the Qt side of the configuration dialog. The constructor caps field lengths, fills the
 * controls from OpenConfiguration's view of the target's entry and the settings, and wires the
 * buttons. Show copies a view into the controls and records whether the group interval is in use.
 * Form reads the controls back into a ConfigurationForm. Set renews group membership, and after
 * the wait it passes the current form and the launcher's row counts to SetConfiguration. The
 * dialog closes unless a check refused.
 */
#include "config/qt/Configuration_Set.h"

#include "config/qt/DialogOutcome.h"
#include "platform/qt/IpAddressField.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QLineEdit>
#include <QRadioButton>

namespace nelumo {

using namespace ui;

namespace {

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

CConfiguration_Set::CConfiguration_Set(QWidget* parent, DeviceConfiguration& configuration,
                                       TargetRef target, ScannedRows rows, Notices& notices)
    : TemplateDialog(parent, ConfigurationTemplate(), true), configuration_(configuration),
      target_(std::move(target)), rows_(rows), notices_(notices) {
    for (int id : {IDC_CONFIG_SYSTEM_NAME, IDC_CONFIG_LOCATION, IDC_CONFIG_PASSWORD}) {
        Get<QLineEdit>(id)->setMaxLength(int(kMaxFieldLength));
    }
    // The group interval field has a length cap of its own, separate from the text fields.
    Get<QLineEdit>(IDC_CONFIG_GROUP_INTERVAL)->setMaxLength(int(kMaxGroupIntervalLength));
    // The view is built once, from the entry as it stands when the dialog opens.
    Show(OpenConfiguration(configuration_.EntryOf(target_), configuration_.Settings()));
    OnClicked(IDC_CONFIG_DHCP_ENABLE, [this] { OnDhcpChoice(true); });
    OnClicked(IDC_CONFIG_DHCP_DISABLE, [this] { OnDhcpChoice(false); });
    OnClicked(IDC_CONFIG_SET, [this] { OnSet(); });
    OnClicked(IDC_CONFIG_CANCEL, [this] { reject(); });
}

void CConfiguration_Set::Show(const ConfigurationView& view) {
    const ConfigurationForm& form = view.form;
    Get<QLineEdit>(IDC_CONFIG_PRODUCT_NAME)->setText(QString::fromStdString(form.productName));
    Get<QLineEdit>(IDC_CONFIG_MAC)->setText(QString::fromStdString(form.macText));
    Get<QLineEdit>(IDC_CONFIG_SYSTEM_NAME)->setText(QString::fromStdString(form.systemName));
    Get<QLineEdit>(IDC_CONFIG_LOCATION)->setText(QString::fromStdString(form.location));
    Get<IpAddressField>(IDC_CONFIG_IP)->SetAddress(form.ip);
    Get<IpAddressField>(IDC_CONFIG_MASK)->SetAddress(form.mask);
    Get<IpAddressField>(IDC_CONFIG_GATEWAY)->SetAddress(form.gateway);
    Get<IpAddressField>(IDC_CONFIG_TRAP)->SetAddress(form.trap);
    // The radios' enabled state and their checks come from separate parts of the view.
    for (int id : {IDC_CONFIG_DHCP_ENABLE, IDC_CONFIG_DHCP_DISABLE}) {
        Get<QRadioButton>(id)->setEnabled(view.radiosEnabled);
    }
    Get<QRadioButton>(IDC_CONFIG_DHCP_ENABLE)->setChecked(form.enableChecked);
    Get<QRadioButton>(IDC_CONFIG_DHCP_DISABLE)->setChecked(form.disableChecked);
    // At opening, the address fields follow view.addressesEnabled; after a radio click,
    // OnDhcpChoice decides instead.
    for (int id : {IDC_CONFIG_IP, IDC_CONFIG_MASK, IDC_CONFIG_GATEWAY}) {
        Control(id)->setEnabled(view.addressesEnabled);
    }
    auto* interval = Get<QLineEdit>(IDC_CONFIG_GROUP_INTERVAL);
    interval->setVisible(view.groupIntervalVisible);
    Control(IDC_CONFIG_GROUP_INTERVAL_LABEL)->setVisible(view.groupIntervalVisible);
    interval->setEnabled(view.groupIntervalEnabled);
    interval->setText(QString::fromStdString(form.groupInterval));
    // The enabled flag, not the visible one, decides use, so a shown but disabled interval field
    // is sent as not in use.
    groupIntervalInUse_ = view.groupIntervalEnabled;
}

void CConfiguration_Set::OnDhcpChoice(bool enable) {
    // Both radios are set on each click, so afterwards exactly one is checked.
    Get<QRadioButton>(IDC_CONFIG_DHCP_ENABLE)->setChecked(enable);
    Get<QRadioButton>(IDC_CONFIG_DHCP_DISABLE)->setChecked(!enable);
    // A switch that takes its address from DHCP is given none here.
    for (int id : {IDC_CONFIG_IP, IDC_CONFIG_MASK, IDC_CONFIG_GATEWAY}) {
        // The fields are only disabled and keep their values. Form still reads them, and
        // FindSettingMisfit skips them while enable is checked.
        Control(id)->setEnabled(!enable);
    }
}

// Every control is read, including the read-only product name and MAC, so the result can be
// compared setting by setting with the shown form.
ConfigurationForm CConfiguration_Set::Form() const {
    ConfigurationForm form;
    form.productName = TextOf(Get<QLineEdit>(IDC_CONFIG_PRODUCT_NAME));
    form.macText = TextOf(Get<QLineEdit>(IDC_CONFIG_MAC));
    form.ip = Get<IpAddressField>(IDC_CONFIG_IP)->Address();
    form.mask = Get<IpAddressField>(IDC_CONFIG_MASK)->Address();
    form.gateway = Get<IpAddressField>(IDC_CONFIG_GATEWAY)->Address();
    form.trap = Get<IpAddressField>(IDC_CONFIG_TRAP)->Address();
    form.systemName = TextOf(Get<QLineEdit>(IDC_CONFIG_SYSTEM_NAME));
    form.location = TextOf(Get<QLineEdit>(IDC_CONFIG_LOCATION));
    form.password = TextOf(Get<QLineEdit>(IDC_CONFIG_PASSWORD));
    form.enableChecked = Get<QRadioButton>(IDC_CONFIG_DHCP_ENABLE)->isChecked();
    form.disableChecked = Get<QRadioButton>(IDC_CONFIG_DHCP_DISABLE)->isChecked();
    form.groupInterval = TextOf(Get<QLineEdit>(IDC_CONFIG_GROUP_INTERVAL));
    form.groupIntervalInUse = groupIntervalInUse_;
    return form;
}

void CConfiguration_Set::OnSet() {
    // The group is re-joined first; the checks and the request follow half a second later.
    configuration_.RejoinThen(ResumeAfterWait([this] {
        // The form is read when the wait ends, not when Set is pressed.
        if (DialogCloses(configuration_.SetConfiguration(target_, rows_, Form()), notices_)) {
            accept();
        }
    }));
}

} // namespace nelumo
