#!/usr/bin/env bash
# Checks the Grafana dashboard: it is JSON, every panel has a title and a data source, and
# every query of every panel parses as PromQL. Grafana's variables are put in place by values
# Prometheus reads, the queries become recording rules of a temporary file, and promtool
# checks that file; a variable the script does not know fails the test, since Prometheus
# would receive it as it stands.
#
#   check-dashboard.sh <dashboard.json>
set -euo pipefail
dashboard=$1

jq empty "$dashboard" || {
    echo "$dashboard: not valid JSON" >&2
    exit 1
}

# The panels, those inside rows too.
panels='[.panels[] | ., (.panels // [])[]]'
incomplete=$(jq -r "$panels"' | .[]
    | select((.title // "") == ""
        or ((.datasource | if type == "object" then .uid else null end) // "") == "")
    | "panel \(.id): \(.title // "(no title)") has no title or no data source"' "$dashboard")
# A panel shows only what its queries return: each one other than a row has some, none empty.
incomplete+=$(jq -r "$panels"' | .[] | select(.type != "row")
    | select((.targets // []) == [] or any(.targets[]; (.expr // "") == ""))
    | "panel \(.id): \(.title) has a target without a query"' "$dashboard")
if [ -n "$incomplete" ]; then
    echo "$dashboard:" >&2
    echo "$incomplete" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rules=$work/dashboard-rules.yml
# YAML reads JSON, so the rules file is written by jq with the queries quoted as they are.
jq "$panels"' | map(select(.type != "row")) | {groups: [{name: "dashboard", rules: [
        .[] | .id as $panel | .targets[]
        | {record: "dashboard:panel_\($panel):\(.refId)", expr: (.expr
            | gsub("\\$\\{segment(:[a-z]+)?\\}|\\$segment\\b"; "office-floor-1|workshop")
            | gsub("\\$__rate_interval\\b"; "1m")
            | gsub("\\$__interval\\b"; "15s")
            | gsub("\\$__range\\b"; "6h"))}]}]}' "$dashboard" >"$rules"

unknown=$(jq -r '.groups[].rules[] | select(.expr | test("\\$[A-Za-z_{]"))
    | "\(.record): \(.expr)"' "$rules")
if [ -n "$unknown" ]; then
    echo "$dashboard: a query holds a variable this check does not know:" >&2
    echo "$unknown" >&2
    exit 1
fi
promtool check rules "$rules" || {
    echo "$dashboard: a query does not parse; the rules made of them were:" >&2
    cat "$rules" >&2
    exit 1
}
echo "$dashboard: $(jq '.groups[].rules | length' "$rules") queries parse"
