/*
 * Maps a refused check, or the outcome of a request, to the notice a front end shows. WordsOf
 * holds each CheckId's text and caption. NoticeOf chooses first by the outcome's reason and, for a
 * local error, by its local failure. StartEndedNotice is NoticeOf except for a switch's refusal.
 */
#include "texts/OutcomeNotices.h"

#include "protocol/Commands.h"

#include <string>

namespace nelumo {

namespace {

// Most checks give only the text; the caption stays "Error" unless a case names another.
struct CheckWords {
    const char* text;
    const char* caption = "Error";
};

// CheckId::None, and any value without a case, breaks out of the switch and gets the generic
// "Refused." below.
CheckWords WordsOf(CheckId check) {
    switch (check) {
    case CheckId::None:
        break;
    case CheckId::SeveralSelected:
        return {"Only one device can be selected"};
    case CheckId::NothingSelected:
        return {"Please select a device."};
    case CheckId::NothingSelectedForRefresh:
        return {"Please select one device"};
    case CheckId::ProtocolNotSupported:
        return {"Agent protocol version not supported."};
    case CheckId::ProtocolNotSupportedForRefresh:
        return {"agent protocol version not support"};
    case CheckId::InterfaceNotSupported:
        return {"Agent interface version not supported."};
    case CheckId::InterfaceNotSupportedForRefresh:
        return {"agent interface version not support"};
    case CheckId::NotInMonitorList:
        return {"Device must be in Monitor List."};
    case CheckId::NotConfigurableDiscovered:
        return {"Switch cannot be configured.\nPlease upload firmware and retry."};
    case CheckId::NotConfigurableMonitored:
        return {"Switch cannot be configured."};
    case CheckId::TargetLeftDiscoveryList:
        return {"The switch is no longer in the Discovery List.\nNothing was sent."};
    case CheckId::TargetLeftMonitorList:
        return {"The switch is no longer in the Monitor List.\nNothing was sent."};
    case CheckId::PasswordLength:
        return {"Password must be 1-20 characters long."};
    case CheckId::PasswordConfirmation:
        return {"Confirm password fail"};
    case CheckId::InvalidIpAddress:
        return {"Invalid IP address."};
    case CheckId::DuplicateIpAddress:
        return {"Duplicate IP address.", "Setting fail"};
    case CheckId::InvalidSubnetMask:
        return {"Invalid subnet mask."};
    case CheckId::InvalidGateway:
        return {"Invalid gateway IP address."};
    case CheckId::GatewayOutsideSubnet:
        return {"Gateway and IP addresses are not in the same subnet."};
    case CheckId::InvalidTrapIp:
        return {"Error Trap IP"};
    case CheckId::GroupIntervalNotDigits:
        return {"Group Interval only includes 0-9"};
    case CheckId::GroupIntervalOutOfRangeInConfiguration:
        return {"Group Interval value must between 120-1225\n0 means disable switch group "
                "interval"};
    case CheckId::GroupIntervalOutOfRange:
        return {"Value of Group Interval must between 120~1225\n "};
    case CheckId::InvalidTypedAddress:
        return {"Invalid IP address.", " Error"};
    case CheckId::AddressAlreadyListed:
        return {"Duplicate IP address in Monitor List or Discovery List."};
    case CheckId::MonitorListFull:
        return {"Maximum of 256 devices reached."};
    case CheckId::MoveDuplicateAddress:
        return {"Duplicate IP address.", "Add fail"};
    case CheckId::MoveMonitorFull:
        return {"Cannot add device.\nMaximum of 256 devices reached."};
    case CheckId::UpgradeAddressShared:
        return {"Duplicate IP address."};
    case CheckId::FirmwarePathTooLong:
        return {"The firmware path is too long.\nChoose a file whose path has at most 127 "
                "characters."};
    case CheckId::FirmwareNotFound:
        return {"Firmware file not found"};
    case CheckId::FirmwareTooLarge:
        return {"The firmware file is too large.\nA file must be smaller than 33553920 bytes."};
    }
    return {"Refused."};
}

} // namespace

const char* CheckText(CheckId check) {
    return WordsOf(check).text;
}

Notice CheckNotice(CheckId check) {
    const CheckWords words = WordsOf(check);
    // Every check notice uses the error icon, whatever its caption.
    return Notice{words.text, words.caption, MessageIcon::Error};
}

Notice SetConfirmedNotice() {
    return Notice{"Set successful", "Information", MessageIcon::Information};
}

std::optional<Notice> NoticeOf(const Outcome& outcome) {
    // Cases that return end here; LocalError, and any reason without a case, fall through to the
    // local-failure switch below.
    switch (outcome.reason) {
    case OutcomeReason::Done:
    case OutcomeReason::NoAnswer:
    case OutcomeReason::Cancelled:
        return std::nullopt;
    case OutcomeReason::RefusedBySwitch: {
        // A switch that refused a firmware image said why in its own words.
        if (!outcome.said.empty()) {
            return Notice{outcome.said, "Firmware upgrade failed.", MessageIcon::Error};
        }
        // StatusMessage returns null for a status it does not know, and then the message it gives
        // for 0xFFFF is used instead.
        const char* text = StatusMessage(outcome.status);
        return ErrorNotice(text != nullptr ? text : StatusMessage(0xFFFF));
    }
    case OutcomeReason::RefusedByCheck:
        return CheckNotice(outcome.check);
    case OutcomeReason::LocalError:
        break;
    }
    // Only a local error, or a reason with no case above, reaches this switch.
    switch (outcome.local) {
    case LocalFailure::None:
        break;
    case LocalFailure::UnicastSetSendFailed: {
        // A failed send is told in a box of its own: the dialog has closed.
        Notice notice = ErrorNotice("Unicast set send error.");
        // The flag lets the box show with no owning dialog.
        notice.ownerless = true;
        return notice;
    }
    case LocalFailure::UnicastRefreshSendFailed: {
        Notice notice = ErrorNotice("Unicast set send error");
        notice.ownerless = true;
        return notice;
    }
    case LocalFailure::BroadcastNotAllowed:
        return ErrorNotice("Set socketopt error");
    case LocalFailure::DiscoveryBroadcastFailed:
        return ErrorNotice("Please make sure your computer has an IP address.");
    case LocalFailure::DiscoveryGroupFailed:
        return ErrorNotice("Discovery sento fail");
    case LocalFailure::InterfacesUnreadable:
        // The error number is shown as bare text through an application notice, not an error
        // notice.
        return ApplicationNotice("Error " + std::to_string(outcome.error));
    case LocalFailure::TriggerSendFailed:
        return ErrorNotice("Upgrade trigger send error");
    case LocalFailure::TransferSocketFailed:
    case LocalFailure::FirmwareFileChanged:
    case LocalFailure::FirmwareFileUnreadable:
        // The transfer told these as they happened, in boxes of their own.
        return std::nullopt;
    case LocalFailure::BroadcastSetSendFailed: {
        // A failed broadcast set is also told in a box of its own, like the unicast failures.
        Notice notice = ErrorNotice("UDP set send error");
        notice.ownerless = true;
        return notice;
    }
    }
    // Reached for LocalFailure::None and for any failure without a case.
    return ErrorNotice("A local error.");
}

std::optional<Notice> StartEndedNotice(const Outcome& outcome) {
    // A switch's refusal gives no notice here; every other outcome gets the same notice as
    // NoticeOf.
    if (outcome.reason == OutcomeReason::RefusedBySwitch) {
        return std::nullopt;
    }
    return NoticeOf(outcome);
}

} // namespace nelumo
