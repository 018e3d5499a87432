/*
 * Gates the launch of a switch command. VersionVerdict classifies the record's versions, and
 * CheckVersions refuses a stopping verdict with wording for refresh or for the other commands.
 * CheckConfigurable refuses configuring or a password change on a switch whose firmware state says
 * it cannot be configured. CheckLaunch runs the version gate first.
 */
#include "config/LaunchChecks.h"

#include "protocol/PacketHeader.h"

namespace nelumo {

int VersionVerdict(const SwitchRecord& entry) {
    // The protocol is tested before the interface, so another protocol wins even when the
    // interface version also differs.
    if (entry.protocolVersion != kProtocolVersion) {
        return kVersionOtherProtocol;
    }
    if (entry.interfaceVersion > kInterfaceVersion) {
        return kVersionNewerInterface;
    }
    if (entry.interfaceVersion < kInterfaceVersion) {
        return kVersionOlderInterface;
    }
    return kVersionSupported;
}

Expected<void, CheckId> CheckVersions(DeviceCommand command, const SwitchRecord& record) {
    const bool refresh = command == DeviceCommand::DhcpRefresh;
    switch (VersionVerdict(record)) {
    case kVersionOtherProtocol:
        return Fail(refresh ? CheckId::ProtocolNotSupportedForRefresh
                            : CheckId::ProtocolNotSupported);
    case kVersionNewerInterface:
        return Fail(refresh ? CheckId::InterfaceNotSupportedForRefresh
                            : CheckId::InterfaceNotSupported);
    // Both the supported and the older-interface verdicts pass.
    default:
        return {};
    }
}

Expected<void, CheckId> CheckConfigurable(DeviceCommand command, ListOrigin origin,
                                          const SwitchRecord& record) {
    const bool configures =
        command == DeviceCommand::ConfigureSettings || command == DeviceCommand::ChangePassword;
    if (configures && record.firmwareState == kFirmwareStateNotConfigurable) {
        return Fail(origin == ListOrigin::Discovery ? CheckId::NotConfigurableDiscovered
                                                    : CheckId::NotConfigurableMonitored);
    }
    return {};
}

Expected<void, CheckId> CheckLaunch(DeviceCommand command, ListOrigin origin,
                                    const SwitchRecord& record) {
    if (auto versions = CheckVersions(command, record); !versions) {
        return versions;
    }
    // A switch that fails both gates is refused for its version, because the configurable check
    // runs only after the versions pass.
    return CheckConfigurable(command, origin, record);
}

} // namespace nelumo
