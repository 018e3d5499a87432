/*
 * Posts whatever notice an outcome maps to, and keeps a dialog open only for a check refusal.
 */
#include "config/qt/DialogOutcome.h"

#include "texts/OutcomeNotices.h"

namespace nelumo {

bool DialogCloses(const Outcome& outcome, Notices& notices) {
    // An outcome with no notice posts nothing but may still close the dialog.
    if (const std::optional<Notice> notice = NoticeOf(outcome)) {
        notices.Post(*notice);
    }
    return outcome.reason != OutcomeReason::RefusedByCheck;
}

} // namespace nelumo
