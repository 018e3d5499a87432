#pragma once

#include "config/SetRequestSender.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"

#include <string>

namespace nelumo {

// The DHCP Refresh dialog's logic: the switch's own settings with its DHCP client turned
// on and the addresses cleared, marked as a refresh in the header. The password is sent as
// it was typed, also when it is empty.
class DhcpRefresh {
public:
    explicit DhcpRefresh(SetRequestSender& sender) : sender_(sender) {}

    Outcome Apply(const TargetRef& target, const DeviceEntry& entry, const std::string& password,
                  ProtocolState& protocolState);

private:
    SetRequestSender& sender_;
    DeviceEntry request_{};
};

} // namespace nelumo
