#pragma once

#include "devices/DeviceLists.h"
#include "devices/TargetRef.h"
#include "net/Sockets.h"
#include "outcome/Outcome.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace nelumo {

// How a set request is marked in its header: a configuration or password change carries
// version 2.000.000, a DHCP refresh the whole 2.001.003.
enum class SetRequestKind { Setting, DhcpRefresh };

// Sends the set requests of the device dialogs: the header for the target (its MAC, the
// current sequence number), the attributes the caller encodes, the request accounting, and
// the sends: unicast to a switch of the Monitor List, by broadcast and to the group for a
// switch of the Discovery List.
class SetRequestSender {
public:
    // Writes the attributes for the request after the header; returns their size.
    using Encoder = std::function<size_t(uint8_t* attributes)>;

    SetRequestSender(Sockets& sockets, DeviceLists& lists, ProtocolState& protocolState,
                     const EcfSettings& settings);

    // macText names the switch in the header; a unicast request goes to address (host
    // order). Done once the request went out; a failed send is a local error, the unicast
    // one told as unicastFailure (the dialogs tell it in words of their own).
    Outcome Send(const TargetRef& target, std::string_view macText, uint32_t address,
                 SetRequestKind kind, const Encoder& encode, LocalFailure unicastFailure);

private:
    Sockets& sockets_;
    DeviceLists& lists_;
    ProtocolState& protocolState_;
    const EcfSettings& settings_;
};

} // namespace nelumo
