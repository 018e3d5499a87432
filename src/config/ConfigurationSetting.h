#pragma once

#include "config/SetRequestSender.h"
#include "devices/DeviceTable.h"
#include "devices/TargetRef.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "protocol/Attributes.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldLimits.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nelumo {

inline constexpr size_t kMaxGroupIntervalLength = 4;

// The Configuration setting dialog's fields, as shown or as the operator left them.
// Addresses are in host order.
struct ConfigurationForm {
    std::string productName;
    std::string macText;
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint32_t trap = 0;
    std::string systemName;
    std::string location;
    std::string password;
    bool enableChecked = false;
    bool disableChecked = false;
    std::string groupInterval;
    bool groupIntervalInUse = false; // the field exists and is enabled
};

// How the dialog opens for a switch.
struct ConfigurationView {
    ConfigurationForm form;
    bool radiosEnabled = false;        // both DHCP radios
    bool addressesEnabled = true;      // IP address, subnet mask, gateway
    bool groupIntervalVisible = false; // the field and its label
    bool groupIntervalEnabled = false;
};
ConfigurationView OpenConfiguration(const DeviceEntry& entry, const EcfSettings& settings);

// Which entries may not already hold the new address: the switch itself is allowed.
struct DuplicateScope {
    DeviceTables& tables;
    TargetRef target;
    int monitorRows = 0; // the row counts the launcher stored
    int discoveryRows = 0;
};

// The checks of Set, in their order. Returns the first check that refuses, or fills the set
// record (cleared first) with what the request carries.
Expected<void, CheckId> CheckConfiguration(const ConfigurationForm& form,
                                           const EcfSettings& settings, const DeviceEntry& target,
                                           const DuplicateScope& scope, DeviceEntry& setRecord);

// How the request changes the DHCP client: the choice (0 off, 1 on, 2 neither) against the
// switch's reported state.
DhcpChange DhcpChangeFor(uint16_t choice, uint16_t reportedState);

// Whether a text is a group interval the dialogs accept, and its value: digits only (an
// empty text is 0), 0 or 120 to 1225. Returns the refusal text's kind.
enum class GroupIntervalCheck { Valid, NotDigits, OutOfRange };
GroupIntervalCheck CheckGroupIntervalText(const std::string& text, int32_t& value);

// The Configuration setting dialog's logic: opening and Set. The set record is kept between
// presses, as the dialog's record; its password is wiped once the request is sent.
class ConfigurationSetting {
public:
    explicit ConfigurationSetting(SetRequestSender& sender) : sender_(sender) {}

    // Runs the checks and, when they pass, sends the request: refused by a check, a failed
    // send, or done once the request went out.
    Outcome Set(const ConfigurationForm& form, const EcfSettings& settings,
                const DeviceEntry& target, const DuplicateScope& scope,
                ProtocolState& protocolState);

    const DeviceEntry& SetRecord() const { return setRecord_; }

private:
    SetRequestSender& sender_;
    DeviceEntry setRecord_{};
};

} // namespace nelumo
