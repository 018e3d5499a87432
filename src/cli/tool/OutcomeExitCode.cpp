#include "cli/tool/OutcomeExitCode.h"

namespace nelumo::cli {

// The exit status of how an operation ended, from its reason (and, for a check, which one):
// the launchers' refusals are the switch's (1), as a refusal by the switch is; a switch that
// went missing from the lists or could not be moved is a local error (4).
ExitCode ExitCodeOf(const Outcome& outcome) {
    switch (outcome.reason) {
    case OutcomeReason::Done:
        return ExitCode::Done;
    case OutcomeReason::RefusedBySwitch:
        return ExitCode::Refused;
    case OutcomeReason::NoAnswer:
        return ExitCode::NoAnswer;
    case OutcomeReason::LocalError:
    case OutcomeReason::Cancelled:
        return ExitCode::LocalError;
    case OutcomeReason::RefusedByCheck:
        break;
    }
    switch (outcome.check) {
    case CheckId::ProtocolNotSupported:
    case CheckId::ProtocolNotSupportedForRefresh:
    case CheckId::InterfaceNotSupported:
    case CheckId::InterfaceNotSupportedForRefresh:
    case CheckId::NotConfigurableDiscovered:
    case CheckId::NotConfigurableMonitored:
    case CheckId::UpgradeAddressShared:
        return ExitCode::Refused;
    case CheckId::TargetLeftDiscoveryList:
    case CheckId::TargetLeftMonitorList:
    case CheckId::MoveDuplicateAddress:
    case CheckId::MoveMonitorFull:
    case CheckId::AddressAlreadyListed:
    case CheckId::MonitorListFull:
    case CheckId::FirmwarePathTooLong:
    case CheckId::FirmwareNotFound:
    case CheckId::FirmwareTooLarge:
        return ExitCode::LocalError;
    default:
        return ExitCode::Usage;
    }
}

} // namespace nelumo::cli
