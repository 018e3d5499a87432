#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

namespace nelumo {

// The Remote IP dialog as the window runs it for "Add item": one address field, "Apply" and
// "Cancel". Tests answer it without a window.
class AddressPrompt {
public:
    virtual ~AddressPrompt() = default;
    // Shows the dialog modally. Each "Apply" hands the typed address (host order, empty
    // octets read 0) to onApply, which returns true to close the dialog with OK and false to
    // keep it open. Returns true when the dialog closed with OK, false on Cancel.
    virtual bool Run(const std::function<bool(uint32_t address)>& onApply) = 0;
};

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
