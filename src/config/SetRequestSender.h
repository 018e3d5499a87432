#pragma once

#include "config/TargetSelection.h"
#include "devices/DeviceLists.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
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

inline constexpr const char* kUdpSetSendErrorMessage = "UDP set send error";

// Sends the set requests of the device dialogs: the header for the target (its MAC, the
// current sequence number), the attributes the caller encodes, the request accounting, and
// the sends: unicast to a switch of the Monitor List, by broadcast and to the group for a
// switch of the Discovery List. Failed sends show an ownerless box (caption "Error").
class SetRequestSender {
public:
    // Writes the attributes for the request after the header; returns their size.
    using Encoder = std::function<size_t(uint8_t* attributes)>;

    SetRequestSender(Sockets& sockets, DeviceLists& lists, ProtocolState& protocolState,
                     const EcfSettings& settings, Notices& notices);

    // macText names the switch in the header; a unicast request goes to address (host
    // order). unicastFailure is the text shown when the unicast send fails (it differs
    // between the dialogs).
    void Send(const TargetRef& target, std::string_view macText, uint32_t address,
              SetRequestKind kind, const Encoder& encode, const char* unicastFailure);

private:
    void ShowFailure(const char* text);

    Sockets& sockets_;
    DeviceLists& lists_;
    ProtocolState& protocolState_;
    const EcfSettings& settings_;
    Notices& notices_;
};

} // namespace nelumo
