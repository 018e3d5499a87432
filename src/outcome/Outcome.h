#pragma once

#include <cstdint>
#include <string>

namespace nelumo {

// How an operation on a switch ended. Every front end makes its words from this: the window
// its message boxes, the command line its messages and its exit status.
enum class OutcomeReason {
    Done,            // the switch did it, or the work is finished
    RefusedBySwitch, // the switch answered with an error status (Outcome::status)
    NoAnswer,        // the switch did not answer in time
    RefusedByCheck,  // a value failed a named check (Outcome::check); nothing was sent
    LocalError,      // this host failed (Outcome::local, with its file and errno)
    Cancelled,       // the operator or a signal stopped it
};

// The checks that refuse what an operator gave before anything is sent, by name: one value
// for each refusal its front ends tell apart (texts/OutcomeTexts has their words).
enum class CheckId : uint16_t {
    None,
    // The launchers of the device commands, on the switch chosen.
    SeveralSelected,
    NothingSelected,
    NothingSelectedForRefresh,
    ProtocolNotSupported,
    ProtocolNotSupportedForRefresh,
    InterfaceNotSupported,
    InterfaceNotSupportedForRefresh,
    NotInMonitorList,
    NotConfigurableDiscovered,
    NotConfigurableMonitored,
    // The chosen switch has left its list since.
    TargetLeftDiscoveryList,
    TargetLeftMonitorList,
    // The configuration, password and group interval dialogs.
    PasswordLength,
    PasswordConfirmation,
    InvalidIpAddress,
    DuplicateIpAddress,
    InvalidSubnetMask,
    InvalidGateway,
    GatewayOutsideSubnet,
    InvalidTrapIp,
    GroupIntervalNotDigits,
    GroupIntervalOutOfRangeInConfiguration,
    GroupIntervalOutOfRange,
    // The Monitor List's own edits.
    InvalidTypedAddress,
    AddressAlreadyListed,
    MonitorListFull,
    // A discovered switch moved to the Monitor List.
    MoveDuplicateAddress,
    MoveMonitorFull,
    // The firmware upgrade: the switch's address is listed twice, and the file Start names.
    UpgradeAddressShared,
    FirmwarePathTooLong,
    FirmwareNotFound,
    FirmwareTooLarge,
};

// What failed on this host.
enum class LocalFailure : uint16_t {
    None,
    UnicastSetSendFailed,     // a set request to a switch of the Monitor List
    UnicastRefreshSendFailed, // a DHCP refresh request to a switch of the Monitor List
    BroadcastSetSendFailed,   // a set request by broadcast or to the group
    BroadcastNotAllowed,      // the broadcast socket refused SO_BROADCAST (a discovery)
    DiscoveryBroadcastFailed, // a discovery request by broadcast
    DiscoveryGroupFailed,     // a discovery request to the group
    InterfacesUnreadable,     // the workstation's addresses could not be read (error: the code)
    TriggerSendFailed,        // the upgrade trigger could not be sent
    TransferSocketFailed,     // the transfer's socket could not be made or bound
    FirmwareFileChanged,      // the firmware file changed on disk during its transfer
    FirmwareFileUnreadable,   // a block of the firmware file could not be read
};

struct Outcome {
    OutcomeReason reason = OutcomeReason::Done;
    uint16_t status = 0;                     // RefusedBySwitch: the switch's status code
    CheckId check = CheckId::None;           // RefusedByCheck
    LocalFailure local = LocalFailure::None; // LocalError
    std::string file;                        // LocalError: the file concerned, if any
    int error = 0;                           // LocalError: errno, if any
    std::string said; // RefusedBySwitch: the switch's own words, where it gave any (TFTP ERROR)

    bool done() const { return reason == OutcomeReason::Done; }
    bool operator==(const Outcome&) const = default;

    static Outcome Done();
    static Outcome RefusedBySwitch(uint16_t status, std::string said = {});
    static Outcome NoAnswer();
    static Outcome Refused(CheckId check);
    static Outcome Local(LocalFailure local, std::string file = {}, int error = 0);
    static Outcome Cancelled();
};

} // namespace nelumo
