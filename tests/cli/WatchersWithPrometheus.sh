#!/usr/bin/env bash
# Two watchers on two segments of the test LAN, scraped by a real Prometheus that evaluates
# the shipped alerting rules and sends to a real Alertmanager (the shipped example
# configuration): both segments' switches are seen, a trap raises nelumo_traps_total, and a
# switch that falls silent makes NelumoSwitchNotAnswering fire and reach Alertmanager, also
# while its watcher reloads its list more often than the alert waits. The second watcher
# reads a list written by hand; a broken one at a reload keeps its series and turns its
# reload gauge to 0. At the end every query of the Grafana dashboard is put to Prometheus and
# each panel must show data.
#
#   WatchersWithPrometheus.sh NELUMO_CLI NELUMO_AGENT RULES ALERTMANAGER_CONFIG DASHBOARD
#
# Runs inside scripts/lab --segments 2 --config tests/data/lab/cli-segments.conf.
set -euo pipefail

cli=$1 agent=$2 rules=$3 alertmanager_config=$4 dashboard=$5
[ -n "${NELUMO_LAB:-}" ] || { echo "runs only inside scripts/lab" >&2; exit 77; }

work=$(mktemp -d)
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "FAILED: $*" >&2
    for log in "$work"/*.log; do
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}

control() {
    "$agent" --send-control "$NELUMO_AGENT_CONTROL" "$@"
}

source "$(dirname "$0")/../../scripts/lib/monitor-list.sh"

# Waits up to $1 seconds for the PromQL query $2 to return a value; prints it.
query_until() {
    local seconds=$1 query=$2 deadline answer
    deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        answer=$(promtool query instant -o json http://127.0.0.1:19090 "$query" 2>/dev/null || true)
        if [[ $answer == *'"value"'* ]]; then
            echo "$answer"
            return 0
        fi
        sleep 1
    done
    return 1
}

# The watcher of the first segment, on the workstation.
write_monitor_list "$work/a.cfg" 198.51.100.81 198.51.100.82
"$cli" watch --monitor-file "$work/a.cfg" --listen 127.0.0.1:19851 2>"$work/watch-a.log" &
pids+=($!)

# The watcher of the second segment, on a host of its own: a network namespace whose one
# interface is a port of the second segment's bridge. Its list is written by hand.
mkdir "$work/b"
printf '# the yard\n203.0.113.91 yard-gate\n' >"$work/b/switches.txt"
# shellcheck disable=SC2016 # expanded by the inner shell
unshare --net bash -c '
    while ! ip link show eth0 >/dev/null 2>&1; do sleep 0.1; done
    ip link set lo up
    ip address add 203.0.113.2/24 dev eth0
    ip link set eth0 up
    exec "$0" watch --targets "$1" --listen 203.0.113.2:9843' \
    "$cli" "$work/b/switches.txt" 2>"$work/watch-b.log" &
host_b=$!
pids+=("$host_b")
# Its interface is moved there once it has its own network namespace.
deadline=$((SECONDS + 30))
while [ "$(readlink /proc/$host_b/ns/net)" = "$(readlink /proc/self/ns/net)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the second host's namespace"
    sleep 0.1
done
ip link add watcher-b type veth peer name eth0 netns "$host_b"
ip link set watcher-b master nelumo1
ip link set watcher-b up

cat >"$work/prometheus.yml" <<YML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files: ["$rules"]
alerting:
  alertmanagers:
    - static_configs: [{targets: ["127.0.0.1:19093"]}]
scrape_configs:
  - job_name: nelumo
    static_configs:
      - targets: ["127.0.0.1:19851"]
        labels: {segment: hall}
      - targets: ["203.0.113.2:9843"]
        labels: {segment: yard}
YML
prometheus-alertmanager --config.file="$alertmanager_config" --storage.path="$work/am" \
    --web.listen-address=127.0.0.1:19093 --cluster.listen-address= >"$work/alertmanager.log" 2>&1 &
pids+=($!)
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address=127.0.0.1:19090 >"$work/prometheus.log" 2>&1 &
pids+=($!)

# Both watchers are scraped, and each segment's switches answer theirs.
query_until 60 'count(up{job="nelumo"} == 1) == 2' >/dev/null || fail "both watchers scraped"
query_until 60 'count(nelumo_switch_up == 1) == 3' >/dev/null || fail "three switches up"
query_until 10 'nelumo_switch_up{segment="yard",address="203.0.113.91",mac="024e4c000991"} == 1' \
    >/dev/null || fail "the yard's switch seen through its own watcher"

# A broken list at a reload: the yard's watcher keeps its switch and its series, and says so
# by its reload gauge; the list mended, the gauge is back to 1.
printf '203.0.113.91 yard-gate\nswitch-7\n' >"$work/b/switches.txt"
kill -HUP "$host_b"
query_until 30 'nelumo_config_last_reload_successful{segment="yard"} == 0' >/dev/null ||
    fail "the failed reload's gauge"
query_until 5 'nelumo_monitored_switches{segment="yard"} == 1 and on (instance) count by (instance) (nelumo_switch_up{segment="yard",address="203.0.113.91"} == 1) == 1' \
    >/dev/null || fail "the yard's switch kept through the failed reload"
grep -q 'level=ERROR msg="Reload failed, still watching the 1 switch listed before: .*switches.txt:2: \\"switch-7\\" is not an IPv4 address."' \
    "$work/watch-b.log" || fail "the failed reload told"
printf '# the yard\n203.0.113.91 yard-gate\n' >"$work/b/switches.txt"
kill -HUP "$host_b"
query_until 30 'nelumo_config_last_reload_successful{segment="yard"} == 1' >/dev/null ||
    fail "the mended reload's gauge"

# A trap of the second segment's switch reaches its watcher and Prometheus.
control trap 203.0.113.91 port 2 link down >/dev/null
query_until 60 'nelumo_traps_total{segment="yard",address="203.0.113.91"} == 1' >/dev/null ||
    fail "the trap counted"
query_until 30 'ALERTS{alertname="NelumoTrapReceived",address="203.0.113.91"}' >/dev/null ||
    fail "the trap alert"

# A switch that falls silent is down after its unanswered polls, and two minutes later its
# alert fires and reaches Alertmanager, although its watcher reloads its list meanwhile more
# often than the alert waits: with a file cut short, which it refuses, and with the list
# unchanged, which keeps the switch down.
control silent 198.51.100.82 >/dev/null
query_until 120 'nelumo_switch_up{address="198.51.100.82"} == 0' >/dev/null ||
    fail "the silent switch down"
cp "$work/a.cfg" "$work/a.cfg.whole"
deadline=$((SECONDS + 200))
reloads=0
next_reload=$SECONDS
until query_until 1 'ALERTS{alertname="NelumoSwitchNotAnswering",alertstate="firing",address="198.51.100.82",segment="hall"}' >/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the not-answering alert firing through reloads"
    if [ "$SECONDS" -ge "$next_reload" ]; then
        next_reload=$((SECONDS + 20))
        if [ $((reloads % 2)) -eq 0 ]; then
            head -c 500 "$work/a.cfg.whole" >"$work/a.cfg"
        else
            cp "$work/a.cfg.whole" "$work/a.cfg"
        fi
        kill -HUP "${pids[0]}"
        reloads=$((reloads + 1))
    fi
done
cp "$work/a.cfg.whole" "$work/a.cfg"
[ "$reloads" -ge 4 ] || fail "only $reloads reloads while the alert waited"
grep -q "Reload failed, still watching the 2 switches listed before" "$work/watch-a.log" ||
    fail "the refused reload told"
grep -q "Reloaded $work/a.cfg: 2 switches (2 kept, 0 added, 0 removed)." "$work/watch-a.log" ||
    fail "the unchanged reload told"
deadline=$((SECONDS + 60))
until amtool alert query --alertmanager.url=http://127.0.0.1:19093 \
    alertname=NelumoSwitchNotAnswering address=198.51.100.82 2>/dev/null | grep -q NelumoSwitchNotAnswering; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the alert in Alertmanager"
    sleep 1
done
# The other switches stay up.
query_until 10 'count(nelumo_switch_up == 1) == 2' >/dev/null || fail "the others up"

# Every query of the dashboard, its variables put in place as Grafana would for both segments
# over the last hour, answers, and each panel shows something: the switch down, the traps,
# the reloads and the watchers' own series are all there by now.
declare -A shows # panel: 1 once one of its queries returned data
while IFS=$'\t' read -r panel query; do
    answer=$(promtool query instant -o json http://127.0.0.1:19090 "$query") ||
        fail "the dashboard's query of panel $panel: $query"
    [[ $answer == *'"value"'* ]] && shows[$panel]=1 || shows[$panel]=${shows[$panel]:-0}
done < <(jq -r '[.panels[] | ., (.panels // [])[]] | .[] | select(.type != "row")
    | "\(.id) \(.title)" as $panel | .targets[] | [$panel, (.expr
        | gsub("\\$\\{segment(:[a-z]+)?\\}|\\$segment\\b"; "hall|yard")
        | gsub("\\$__rate_interval\\b|\\$__range\\b"; "1h")
        | gsub("\\$__interval\\b"; "15s"))] | @tsv' "$dashboard")
[ "${#shows[@]}" -gt 0 ] || fail "no query in the dashboard"
for panel in "${!shows[@]}"; do
    [ "${shows[$panel]}" = 1 ] || fail "the dashboard's panel $panel shows no data"
done
echo "passed"
