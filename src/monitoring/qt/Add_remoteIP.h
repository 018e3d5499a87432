#pragma once

#include "monitoring/MonitorListEditing.h"

#include <QDialog>

#include <functional>

namespace nelumo {

class IpAddressField;

// The Remote IP dialog: one address field, "Apply" and "Cancel". Apply hands the typed
// address to the caller, who decides whether the dialog closes.
class CAdd_remoteIP : public QDialog {
public:
    CAdd_remoteIP(QWidget* parent, std::function<bool(uint32_t address)> onApply);
    void OnApply();

private:
    std::function<bool(uint32_t)> onApply_;
    IpAddressField* field_ = nullptr;
};

// Runs the Remote IP dialog over a window.
class RemoteIpPrompt : public AddressPrompt {
public:
    explicit RemoteIpPrompt(QWidget* owner) : owner_(owner) {}
    bool Run(const std::function<bool(uint32_t address)>& onApply) override;

private:
    QWidget* owner_;
};

} // namespace nelumo
