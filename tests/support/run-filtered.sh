#!/usr/bin/env bash
# Runs the cases of a GoogleTest executable that a filter names, as one CTest test, so that
# the filter cannot quietly test less than it says:
#   - every ':'-separated pattern of the filter (before a '-' that starts the excluded ones)
#     must name at least one case of the executable, or the test fails before anything runs:
#     a case renamed since would otherwise drop out unnoticed;
#   - a run in which a case skipped itself and none failed ends with 77, which the test's
#     SKIP_RETURN_CODE makes a skip (./scripts/test fails on skips unless told); a failure
#     stays a failure, whatever else skipped.
#
#   run-filtered.sh <executable> <filter> [<launcher words...>]
#
# The cases run as <launcher words...> <executable> --gtest_filter=<filter>; the lab tests'
# launcher is scripts/lab with its options and "--". The patterns are looked up outside it.
set -euo pipefail
executable=$1
filter=$2
shift 2

positive=${filter%%-*}
if [ -n "$positive" ]; then
    IFS=: read -ra patterns <<<"$positive"
    for pattern in "${patterns[@]}"; do
        if ! listed=$("$executable" --gtest_list_tests --gtest_filter="$pattern"); then
            echo "run-filtered.sh: $executable could not list its cases" >&2
            exit 1
        fi
        # Cases are listed indented under their suite.
        if ! grep -q '^  ' <<<"$listed"; then
            echo "run-filtered.sh: the pattern '$pattern' of the filter '$filter' names no" \
                "case of $(basename "$executable")" >&2
            exit 1
        fi
    done
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" "$executable" --gtest_filter="$filter" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '\[  SKIPPED \]' "$log"; then
    echo "run-filtered.sh: cases were skipped; the test counts as skipped" >&2
    exit 77
fi
exit "$status"
