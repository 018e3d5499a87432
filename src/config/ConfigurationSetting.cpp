/*
 * Prepares a switch's configuration dialog from a device entry and checks what the user typed
 * before a set request is sent. OpenConfiguration turns the entry's texts into a form and decides
 * which controls are enabled. CheckConfiguration fills setRecord step by step and stops at the
 * first failed check, so a refused record may be only partly filled. ConfigurationSetting::Set
 * runs that check and encodes setRecord_ into a request through sender_. It wipes the password in
 * setRecord_ on both paths. The duplicate check reads the monitor table under its lock and, for
 * targets from the Monitor List, also reads the discovery table.
 */
#include "config/ConfigurationSetting.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"
#include "settings/AddressChecks.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace nelumo {

namespace {

uint32_t FirstOctet(uint32_t address) {
    return address >> 24;
}

uint32_t LastOctet(uint32_t address) {
    return address & 0xFFu;
}

// An address typed as a host: first octet 1 to 222, last octet not 0.
bool LooksLikeHost(uint32_t address) {
    // This refuses 0.x.x.x, first octets from 223 up, and any address ending in .0.
    return FirstOctet(address) >= 1 && FirstOctet(address) <= 222 && LastOctet(address) != 0;
}

uint32_t AddressOf(const char* dottedField) {
    uint32_t address = 0;
    uint8_t octets[4] = {};
    int octet = 0;
    int value = -1;
    for (const char* c = dottedField;; ++c) {
        // After value passes 255, a further digit matches no branch and the result is 0, so value
        // cannot grow without bound.
        if (*c >= '0' && *c <= '9' && value < 256) {
            value = (value < 0 ? 0 : value * 10) + (*c - '0');
        } else if ((*c == '.' || *c == '\0') && value >= 0 && value <= 255 && octet < 4) {
            octets[octet++] = uint8_t(value);
            value = -1;
            if (*c == '\0') {
                break;
            }
        } else {
            return 0;
        }
    }
    // This catches input such as "1.2.3", which ends after three octets.
    if (octet != 4) {
        return 0;
    }
    for (uint8_t o : octets) {
        address = address << 8 | o;
    }
    return address;
}

// rows is clamped to 0..kMaxDevices before slots are read. The slot except is skipped so a switch
// does not match its own address.
bool HeldBy(const DeviceTable& table, int rows, uint32_t address, int except) {
    const int used = std::clamp(rows, 0, kMaxDevices);
    for (int slot = 0; slot < used; ++slot) {
        if (slot != except && table[slot].ipAddress == address) {
            return true;
        }
    }
    return false;
}

// A Monitor List target skips its own slot and also checks the discovery table. Any other target
// is checked against the monitor table only.
bool IsDuplicate(uint32_t ip, const DuplicateScope& scope) {
    const bool fromMonitor = scope.target.origin == ListOrigin::Monitor;
    const int except = fromMonitor ? scope.target.index : -1;
    bool monitored;
    {
        const std::lock_guard lock(scope.tables.monitorLock);
        monitored = HeldBy(scope.tables.monitorTable, scope.monitorRows, ip, except);
    }
    if (monitored) {
        return true;
    }
    return fromMonitor && HeldBy(scope.tables.discoveryTable, scope.discoveryRows, ip, -1);
}

Expected<void, CheckId> CheckAddresses(const ConfigurationForm& form, const DuplicateScope& scope) {
    if (!LooksLikeHost(form.ip)) {
        return Fail(CheckId::InvalidIpAddress);
    }
    if (IsDuplicate(form.ip, scope)) {
        return Fail(CheckId::DuplicateIpAddress);
    }
    if (FirstOctet(form.mask) == 0 || LastOctet(form.mask) == 255) {
        return Fail(CheckId::InvalidSubnetMask);
    }
    if (!LooksLikeHost(form.gateway)) {
        return Fail(CheckId::InvalidGateway);
    }
    if (!HostPartValid(form.ip, form.mask)) {
        return Fail(CheckId::InvalidSubnetMask);
    }
    if (!GatewayInSubnet(form.ip, form.gateway, form.mask)) {
        return Fail(CheckId::GatewayOutsideSubnet);
    }
    if (!IsContiguousMask(form.mask)) {
        return Fail(CheckId::InvalidSubnetMask);
    }
    return {};
}

} // namespace

// The radios stay disabled when the switch reports no DHCP state. The address fields are enabled
// unless DHCP is on. A group interval is shown when the feature is on, but filled and enabled only
// when the switch reports one.
ConfigurationView OpenConfiguration(const DeviceEntry& entry, const EcfSettings& settings) {
    ConfigurationView view;
    ConfigurationForm& form = view.form;
    form.productName = FieldText(entry.productName);
    form.systemName = FieldText(entry.systemName);
    form.location = FieldText(entry.location);
    form.macText = FieldText(entry.macText);
    form.ip = entry.ipAddress;
    form.mask = AddressOf(entry.subnetMaskText);
    form.gateway = AddressOf(entry.gatewayText);
    form.trap = AddressOf(entry.trapIpText);
    view.radiosEnabled = entry.dhcpState != kDhcpStateNotReported;
    if (view.radiosEnabled) {
        form.enableChecked = entry.dhcpState == kDhcpStateOn;
        form.disableChecked = entry.dhcpState == kDhcpStateOff;
    }
    view.addressesEnabled = !form.enableChecked;
    view.groupIntervalVisible = settings.GroupIntervalFeatureOn();
    if (view.groupIntervalVisible && entry.groupInterval != kGroupIntervalNotReported) {
        view.groupIntervalEnabled = true;
        form.groupInterval = std::to_string(entry.groupInterval);
    }
    form.groupIntervalInUse = view.groupIntervalEnabled;
    return view;
}

// An empty text gives 0 and is Valid, and 0 is accepted as no interval. For example, "130" is
// Valid, "90" is OutOfRange and "12a" is NotDigits.
GroupIntervalCheck CheckGroupIntervalText(const std::string& text, int32_t& value) {
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return GroupIntervalCheck::NotDigits;
        }
        // Digits after the value passes 100000 are skipped. The value stays at most 1000009, which
        // fits int32 and is out of range.
        if (value <= 100000) {
            value = value * 10 + (c - '0');
        }
    }
    if (value != 0 && (value < 120 || value > 1225)) {
        return GroupIntervalCheck::OutOfRange;
    }
    return GroupIntervalCheck::Valid;
}

Expected<void, CheckId> CheckConfiguration(const ConfigurationForm& form,
                                           const EcfSettings& settings, const DeviceEntry& target,
                                           const DuplicateScope& scope, DeviceEntry& setRecord) {
    // The record is cleared first, so fields not reached before a failure stay cleared.
    ClearEntry(setRecord);
    uint16_t choice = kDhcpStateNotReported;
    if (form.disableChecked) {
        choice = kDhcpStateOff;
    } else if (form.enableChecked) {
        choice = kDhcpStateOn;
    }
    setRecord.dhcpState = choice;
    setRecord.groupInterval = kGroupIntervalNotReported;
    SetFieldText(setRecord.productName, form.productName);
    SetFieldText(setRecord.systemName, form.systemName);
    SetFieldText(setRecord.location, form.location);

    // The password is required and must fit a field: 1 to kMaxFieldLength characters.
    if (form.password.empty() || form.password.size() > kMaxFieldLength) {
        return Fail(CheckId::PasswordLength);
    }
    SetFieldText(setRecord.password, form.password);
    SetFieldText(setRecord.macText, form.macText);

    // With DHCP on the address checks are skipped, but the typed addresses are still copied below.
    if (choice != kDhcpStateOn) {
        if (auto checked = CheckAddresses(form, scope); !checked) {
            return checked;
        }
    }
    setRecord.ipAddress = form.ip;
    setRecord.subnetMask = form.mask;
    setRecord.gateway = form.gateway;

    // A trap address of 0 means none and skips the check.
    if (form.trap != 0 && !IsHostAddress(form.trap)) {
        return Fail(CheckId::InvalidTrapIp);
    }
    setRecord.trapIpAddress = form.trap;

    // The interval stays kGroupIntervalNotReported unless the feature is on and the form uses it.
    if (settings.GroupIntervalFeatureOn() && form.groupIntervalInUse) {
        int32_t value = 0;
        switch (CheckGroupIntervalText(form.groupInterval, value)) {
        case GroupIntervalCheck::NotDigits:
            return Fail(CheckId::GroupIntervalNotDigits);
        case GroupIntervalCheck::OutOfRange:
            return Fail(CheckId::GroupIntervalOutOfRangeInConfiguration);
        case GroupIntervalCheck::Valid:
            setRecord.groupInterval = value;
            break;
        }
    }
    // The capabilities are always the target's, since the form does not carry them.
    std::memcpy(setRecord.capabilities, target.capabilities, sizeof setRecord.capabilities);
    return {};
}

// A change is reported only when the choice differs from the reported state. A choice of
// NotReported is always unchanged. For example, Off with On reported gives DHCP_TURNED_OFF.
DhcpChange DhcpChangeFor(uint16_t choice, uint16_t reportedState) {
    if (choice == kDhcpStateOff && reportedState != kDhcpStateOff) {
        return DHCP_TURNED_OFF;
    }
    if (choice == kDhcpStateOn && reportedState != kDhcpStateOn) {
        return DHCP_TURNED_ON;
    }
    return DHCP_UNCHANGED;
}

Outcome ConfigurationSetting::Set(const ConfigurationForm& form, const EcfSettings& settings,
                                  const DeviceEntry& target, const DuplicateScope& scope,
                                  ProtocolState& protocolState) {
    if (auto checked = CheckConfiguration(form, settings, target, scope, setRecord_); !checked) {
        // The record may already hold the password from before the failed check, so it is wiped on
        // refusal too.
        explicit_bzero(setRecord_.password, sizeof setRecord_.password);
        return Outcome::Refused(checked.error());
    }
    const DhcpChange change = DhcpChangeFor(setRecord_.dhcpState, target.dhcpState);
    // The encoder reads setRecord_ by reference, including the password. The password is wiped
    // only after Send returns.
    const Outcome sent = sender_.Send(
        scope.target, FieldText(setRecord_.macText), target.ipAddress, SetRequestKind::Setting,
        [&](uint8_t* out) { return EncodeSetAttributes(out, setRecord_, change, protocolState); },
        LocalFailure::UnicastSetSendFailed);
    explicit_bzero(setRecord_.password, sizeof setRecord_.password);
    return sent;
}

} // namespace nelumo
