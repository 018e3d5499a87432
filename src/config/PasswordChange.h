#pragma once

#include "config/ConfigurationSetting.h"
#include "config/SetRequestSender.h"
#include "protocol/DeviceEntry.h"

#include <optional>
#include <string>

namespace nelumo {

// The Password_change dialog's fields.
struct PasswordForm {
    std::string newPassword;
    std::string confirmPassword;
    std::string originalPassword;
};

// The checks of Set, in their order: the original, the new and the confirmation password
// each 1 to 20 characters, then the confirmation equal to the new one (case counts).
// Returns the first check that refuses, or fills the request record: a copy of the target's
// entry with the original password and the new one.
Expected<void, CheckId> CheckPasswordChange(const PasswordForm& form, const DeviceEntry& target,
                                            DeviceEntry& request);

// The Password_change dialog's logic. The request record's passwords are wiped once the
// request is sent or refused.
class PasswordChange {
public:
    explicit PasswordChange(SetRequestSender& sender) : sender_(sender) {}

    // The checks; the caller renews the group membership between them and Send.
    Expected<void, CheckId> Check(const PasswordForm& form, const DeviceEntry& target);
    // Sends the checked passwords to the switch, with its entry as it stands now.
    Outcome Send(const TargetRef& target, const DeviceEntry& entry);
    // Forgets the checked passwords without sending them.
    void Wipe();

private:
    SetRequestSender& sender_;
    DeviceEntry request_{};
};

} // namespace nelumo
