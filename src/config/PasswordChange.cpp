#include "config/PasswordChange.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"

#include <cstring>

namespace nelumo {

namespace {

constexpr const char* kPasswordUnicastFailure = "Unicast set send error.";

bool LengthFits(const std::string& password) {
    return !password.empty() && password.size() <= kMaxFieldLength;
}

} // namespace

std::optional<Refusal> CheckPasswordChange(const PasswordForm& form, const DeviceEntry& target,
                                           DeviceEntry& request) {
    request = target;
    if (!LengthFits(form.originalPassword)) {
        return Refusal{kPasswordLengthMessage};
    }
    SetFieldText(request.password, form.originalPassword);
    if (!LengthFits(form.newPassword)) {
        return Refusal{kPasswordLengthMessage};
    }
    SetFieldText(request.newPassword, form.newPassword);
    if (!LengthFits(form.confirmPassword)) {
        return Refusal{kPasswordLengthMessage};
    }
    if (form.confirmPassword != form.newPassword) {
        return Refusal{"Confirm password fail"};
    }
    return std::nullopt;
}

void PasswordChange::Wipe() {
    explicit_bzero(request_.password, sizeof request_.password);
    explicit_bzero(request_.newPassword, sizeof request_.newPassword);
}

std::optional<Refusal> PasswordChange::Check(const PasswordForm& form, const DeviceEntry& target) {
    auto refusal = CheckPasswordChange(form, target, request_);
    if (refusal) {
        Wipe();
    }
    return refusal;
}

void PasswordChange::Send(const TargetRef& target, const DeviceEntry& entry) {
    // The switch as it stands now, with the passwords that were checked.
    DeviceEntry request = entry;
    std::memcpy(request.password, request_.password, sizeof request.password);
    std::memcpy(request.newPassword, request_.newPassword, sizeof request.newPassword);
    Wipe();
    sender_.Send(
        target, FieldText(request.macText), request.ipAddress, SetRequestKind::Setting,
        [&request](uint8_t* out) { return EncodePasswordChange(out, request); },
        kPasswordUnicastFailure);
    explicit_bzero(request.password, sizeof request.password);
    explicit_bzero(request.newPassword, sizeof request.newPassword);
}

} // namespace nelumo
