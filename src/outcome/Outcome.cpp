/*
 * Builds each kind of Outcome by setting the reason and only the fields that reason uses. Every
 * other field keeps its struct default (None, 0 or empty), so the defaulted == compares two
 * outcomes of one kind by their own details alone.
 */
#include "outcome/Outcome.h"

#include <utility>

namespace nelumo {

namespace {

// Starts from a default Outcome, so fields the caller does not set stay at their defaults.
Outcome WithReason(OutcomeReason reason) {
    Outcome outcome;
    outcome.reason = reason;
    return outcome;
}

} // namespace

Outcome Outcome::Done() {
    return WithReason(OutcomeReason::Done);
}

Outcome Outcome::RefusedBySwitch(uint16_t status, std::string said) {
    Outcome outcome = WithReason(OutcomeReason::RefusedBySwitch);
    outcome.status = status;
    outcome.said = std::move(said);
    return outcome;
}

Outcome Outcome::NoAnswer() {
    return WithReason(OutcomeReason::NoAnswer);
}

Outcome Outcome::Refused(CheckId check) {
    Outcome outcome = WithReason(OutcomeReason::RefusedByCheck);
    outcome.check = check;
    return outcome;
}

// Without a file or an errno, file stays empty and error stays 0.
Outcome Outcome::Local(LocalFailure local, std::string file, int error) {
    Outcome outcome = WithReason(OutcomeReason::LocalError);
    outcome.local = local;
    outcome.file = std::move(file);
    outcome.error = error;
    return outcome;
}

Outcome Outcome::Cancelled() {
    return WithReason(OutcomeReason::Cancelled);
}

} // namespace nelumo
