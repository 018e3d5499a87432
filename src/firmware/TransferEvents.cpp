/*
 * Formats a transfer's progress as the Upgrade State box's text, using the Complete format once
 * the final block went out.
 */
#include "firmware/TransferEvents.h"

#include "firmware/TftpConstants.h"

#include <cstdio>

namespace nelumo {

std::string ProgressText(const TransferProgress& progress) {
    char text[64];
    std::snprintf(text, sizeof text, progress.complete ? kCompleteFormat : kUpgradingFormat,
                  static_cast<long>(progress.sent), static_cast<long>(progress.total));
    return text;
}

} // namespace nelumo
