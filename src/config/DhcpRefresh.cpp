/*
 * Sends a DHCP refresh: a copy of the switch's entry with the typed password, encoded with the
 * DHCP client turned on.
 */
#include "config/DhcpRefresh.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"

#include <cstring>

namespace nelumo {

Outcome DhcpRefresh::Apply(const TargetRef& target, const DeviceEntry& entry,
                           const std::string& password, ProtocolState& protocolState) {
    request_ = entry;
    SetFieldText(request_.password, password);
    const Outcome sent = sender_.Send(
        target, FieldText(request_.macText), entry.ipAddress, SetRequestKind::DhcpRefresh,
        [&](uint8_t* out) {
            return EncodeSetAttributes(out, request_, DHCP_TURNED_ON, protocolState);
        },
        LocalFailure::UnicastRefreshSendFailed);
    // request_ lives between calls, so its password is erased whatever the send returned.
    explicit_bzero(request_.password, sizeof request_.password);
    return sent;
}

} // namespace nelumo
