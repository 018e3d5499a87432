/*
 * Exposes the fixed-size text fields as views, fills them through SetFieldText, and lets Clear put
 * the whole record back to zero.
 */
#include "firmware/UpgradeContext.h"

#include "protocol/FieldText.h"

namespace nelumo {

std::string_view UpgradeContext::TargetMacText() const {
    return FieldText(targetMacText);
}

void UpgradeContext::SetTargetMacText(std::string_view text) {
    SetFieldText(targetMacText, text);
}

std::string_view UpgradeContext::FirmwarePath() const {
    return FieldText(firmwarePath);
}

void UpgradeContext::SetFirmwarePath(std::string_view path) {
    SetFieldText(firmwarePath, path);
}

void UpgradeContext::Clear() {
    // Each atomic word is zeroed on its own, so a reader on another thread may see some cleared
    // and others not yet.
    targetAddress.store(0);
    SetFieldText(targetMacText, {});
    SetFieldText(firmwarePath, {});
    firmwareFile = {};
    triggerAcknowledged.store(0);
    bytesSent.store(0);
    rediscovered.store(0);
    resultPassCount.store(0);
}

} // namespace nelumo
