/*
 * Checks the Password_change dialog's three fields into a held request, then later sends them on
 * the switch's current entry. Check fills request_ and wipes it on a refusal. Send copies only the
 * two password fields onto a fresh entry, wipes the held ones before sending, and wipes its own
 * copy afterwards.
 */
#include "config/PasswordChange.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"

#include <cstring>

namespace nelumo {

namespace {

// A password must hold at least one character and no more than kMaxFieldLength.
bool LengthFits(const std::string& password) {
    return !password.empty() && password.size() <= kMaxFieldLength;
}

} // namespace

Expected<void, CheckId> CheckPasswordChange(const PasswordForm& form, const DeviceEntry& target,
                                            DeviceEntry& request) {
    request = target;
    // Each field is copied only after its own check passes, so a refusal leaves just the earlier
    // fields written, and Check then wipes them.
    if (!LengthFits(form.originalPassword)) {
        return Fail(CheckId::PasswordLength);
    }
    SetFieldText(request.password, form.originalPassword);
    if (!LengthFits(form.newPassword)) {
        return Fail(CheckId::PasswordLength);
    }
    SetFieldText(request.newPassword, form.newPassword);
    if (!LengthFits(form.confirmPassword)) {
        return Fail(CheckId::PasswordLength);
    }
    // Since the lengths are tested first, an empty confirmation is refused for its length rather
    // than for the mismatch.
    if (form.confirmPassword != form.newPassword) {
        return Fail(CheckId::PasswordConfirmation);
    }
    return {};
}

void PasswordChange::Wipe() {
    explicit_bzero(request_.password, sizeof request_.password);
    explicit_bzero(request_.newPassword, sizeof request_.newPassword);
}

Expected<void, CheckId> PasswordChange::Check(const PasswordForm& form, const DeviceEntry& target) {
    auto checked = CheckPasswordChange(form, target, request_);
    if (!checked) {
        Wipe();
    }
    return checked;
}

Outcome PasswordChange::Send(const TargetRef& target, const DeviceEntry& entry) {
    // The switch as it stands now, with the passwords that were checked.
    DeviceEntry request = entry;
    std::memcpy(request.password, request_.password, sizeof request.password);
    std::memcpy(request.newPassword, request_.newPassword, sizeof request.newPassword);
    Wipe();
    const Outcome sent = sender_.Send(
        target, FieldText(request.macText), request.ipAddress, SetRequestKind::Setting,
        [&request](uint8_t* out) { return EncodePasswordChange(out, request); },
        LocalFailure::UnicastSetSendFailed);
    explicit_bzero(request.password, sizeof request.password);
    explicit_bzero(request.newPassword, sizeof request.newPassword);
    return sent;
}

} // namespace nelumo
