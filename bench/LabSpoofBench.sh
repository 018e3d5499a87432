#!/usr/bin/env bash
# The watcher's memory under well-formed datagrams from a million spoofed source addresses:
# its resident memory once it watches 8 switches and has settled, then after the flood, and
# what its counters say of the flood.
#
#   scripts/lab --switches 8 -- bench/LabSpoofBench.sh BUILD_DIR [COUNT] [PER_SECOND]
set -euo pipefail

build=$1 count=${2:-1000000} rate=${3:-50000}
source "$(dirname "$0")/../scripts/lib/monitor-list.sh"
cli=$build/bin/nelumo-cli
[ -n "${NELUMO_LAB:-}" ] || { echo "runs only inside scripts/lab" >&2; exit 1; }
work=$(mktemp -d)
watcher=
trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT

write_monitor_list "$work/monitor.cfg" 198.51.100.{11..18}
"$cli" watch --monitor-file "$work/monitor.cfg" --listen 127.0.0.1:19848 2>"$work/watch.log" &
watcher=$!
wait_switches_up 19848 8

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$watcher/status"; }
# Two poll cycles and a few scrapes first, so that what every cycle and scrape needs is there.
for _ in 1 2 3; do curl -s -o /dev/null http://127.0.0.1:19848/metrics; sleep 10; done
before=$(rss)
"$build/bin/bench_spoofed_senders" "$build/bin/cfg" 198.51.100.1 "$count" "$rate"
sleep 5
for _ in 1 2 3; do curl -s -o /dev/null http://127.0.0.1:19848/metrics; sleep 10; done
after=$(rss)
echo "resident: $before kB before, $after kB after: $((after - before)) kB of growth"
curl -s http://127.0.0.1:19848/metrics | grep -E '^nelumo_datagrams_(received|dropped)_total'
echo "switches served: $(curl -s http://127.0.0.1:19848/metrics | grep -c '^nelumo_switch_up{')"
