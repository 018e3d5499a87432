#!/usr/bin/env bash
# nelumo-cli with 256 simulated switches: discover's time and output, and the watcher with all
# of them in its Monitor List at the 15 s refresh: its processor time and resident memory when
# idle, the time a scrape of /metrics takes, and the scrapes that come through while another
# host holds connections open without a request (bench_idle_connections, built beside it);
# last, the time a scrape takes over TLS with basic authentication (--web.config.file).
#
#   scripts/lab --switches 256 --agent-nice 10 -- bench/LabWatchBench.sh BUILD_DIR [IDLE_SECONDS]
set -euo pipefail

build=$1 idle=${2:-120}
source "$(dirname "$0")/../scripts/lib/monitor-list.sh"
cli=$build/bin/nelumo-cli
[ -n "${NELUMO_LAB:-}" ] || { echo "runs only inside scripts/lab" >&2; exit 1; }
work=$(mktemp -d)
watcher=
trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# discover: the time from start to end, and the switches in its JSON.
for run in 1 2 3; do
    start=$(now_ms)
    "$cli" discover --json --timeout 3 >"$work/discover.json"
    end=$(now_ms)
    echo "discover --timeout 3, run $run: $((end - start)) ms," \
        "$(grep -c '"mac"' "$work/discover.json") switches in the JSON"
done

# The Monitor List file: the 256 switches by address, as records typed in by hand.
addresses=()
for i in $(seq 0 255); do
    if [ $((11 + i)) -le 254 ]; then
        addresses+=("198.51.100.$((11 + i))")
    else
        addresses+=("203.0.113.$((11 + i - 244))")
    fi
done
write_monitor_list "$work/monitor.cfg" "${addresses[@]}"

"$cli" watch --monitor-file "$work/monitor.cfg" --listen 127.0.0.1:19843 2>"$work/watch.log" &
watcher=$!
wait_switches_up 19843 256

# Processor time over the idle period, in nanoseconds from the scheduler's own accounting
# (/proc/PID/task/*/schedstat, the time each thread ran), per thread and in all.
runtimes() {
    for task in /proc/$watcher/task/*; do
        printf '%s:%s %s\n' "${task##*/}" "$(cat "$task/comm")" "$(cut -d' ' -f1 "$task/schedstat")"
    done | sort -n
}
runtimes >"$work/before"
sleep "$idle"
runtimes >"$work/after"
paste "$work/before" "$work/after" | awk -v s="$idle" '
    { ns = $4 - $2; total += ns; threads[NR] = sprintf("%s %.4f %%", $1, 100 * ns / 1e9 / s) }
    END {
        printf "idle over %d s: %.4f %% of a core (", s, 100 * total / 1e9 / s
        for (i = 1; i <= NR; i++) printf "%s%s", (i > 1 ? ", " : ""), threads[i]
        print ")"
    }'
echo "resident: $(awk '/^VmRSS/ { print $2, $3 }' "/proc/$watcher/status")"

# Scrapes of all 256 switches: the whole exchange, connection included.
for _ in $(seq 50); do
    curl -s -o /dev/null -w '%{time_total}\n' http://127.0.0.1:19843/metrics
done | sort -n | awk '{ t[NR] = $1 } END {
    printf "scrape of 256 switches: median %.2f ms, slowest %.2f ms (%d scrapes)\n",
        1000 * t[int((NR + 1) / 2)], 1000 * t[NR], NR }'
echo "metrics size: $(curl -s http://127.0.0.1:19843/metrics | wc -c) bytes"

# Reloads of the 256 switches' list over HTTP, one every 2 s for a minute: the time each takes
# (the request waits until the loop has read the file and replaced the list), and the polls
# sent meanwhile, which should be the 256 of every 15 s cycle, none missed.
metric() { curl -s http://127.0.0.1:19843/metrics | awk -v name="$1" '$1 == name { print $2 }'; }
polls_before=$(metric nelumo_polls_sent_total)
reload_start=$(now_ms)
for _ in $(seq 30); do
    curl -s -o /dev/null -X POST -w '%{time_total}\n' http://127.0.0.1:19843/-/reload
    sleep 2
done | sort -n | awk '{ t[NR] = $1 } END {
    printf "reload of 256 switches over HTTP: median %.2f ms, slowest %.2f ms (%d reloads)\n",
        1000 * t[int((NR + 1) / 2)], 1000 * t[NR], NR }'
reload_ms=$(($(now_ms) - reload_start))
polls=$(($(metric nelumo_polls_sent_total) - polls_before))
echo "polls sent during $reload_ms ms of reloads: $polls" \
    "($((reload_ms / 15000)) to $((reload_ms / 15000 + 1)) cycles of 256:" \
    "$((reload_ms / 15000 * 256)) to $(((reload_ms / 15000 + 1) * 256)))"
echo "after the reloads: $(grep -c 'Reloaded .*256 switches (256 kept' "$work/watch.log") reload lines," \
    "$(curl -s http://127.0.0.1:19843/metrics | grep -c '^nelumo_switch_up{.*} 1$') switches up," \
    "$(curl -s http://127.0.0.1:19843/metrics | grep -c '^nelumo_switch_unanswered_polls{.*} [1-9]') with unanswered polls"

# Scrapes from 127.0.0.1 while 127.0.0.2 holds connections to the watcher that send nothing,
# or their request a byte at a time, each opened again as soon as the watcher closes it.
for held in "4 20 slow" "20 20 slow" "300 20" "300 20 slow" "600 20"; do
    # shellcheck disable=SC2086 # the bench's arguments, split on purpose
    "$build/bin/bench_idle_connections" 19843 $held
done
echo "resident after the held connections: $(awk '/^VmRSS/ { print $2, $3 }' "/proc/$watcher/status")"

# Scrapes over TLS with basic authentication (a bcrypt hash of cost 10, as htpasswd -B makes),
# each a new connection with its handshake, as Prometheus makes them once its connection is
# closed: the first one checks the password with bcrypt, the others find it remembered.
kill "$watcher"
wait "$watcher" 2>/dev/null || true
watcher=
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/server.key" -out "$work/server.crt" \
    2>/dev/null
# The password "bench", at cost 10.
cat >"$work/web.yml" <<'YML'
tls_server_config:
  cert_file: server.crt
  key_file: server.key
basic_auth_users:
  prometheus: $2y$10$DIjGHOfPNdkcztMBrGPXCe1/rV1iT3HOQNtXW0pjejKdtGrsY9gxm
YML
"$cli" watch --monitor-file "$work/monitor.cfg" --listen 127.0.0.1:19843 \
    --web.config.file "$work/web.yml" 2>"$work/watch-tls.log" &
watcher=$!
tls_scrape() { curl -s --cacert "$work/server.crt" -u prometheus:bench "$@" https://127.0.0.1:19843/metrics; }
until grep -q 'Serving /metrics' "$work/watch-tls.log"; do sleep 0.1; done
# Once every switch answered, so that the answer is as long as above.
for _ in $(seq 60); do
    [ "$(tls_scrape | grep -c '^nelumo_switch_up{.*} 1$')" -lt 256 ] || break
    sleep 1
done
for _ in $(seq 50); do
    tls_scrape -o /dev/null -w '%{http_code} %{time_total}\n'
done | awk '$1 != 200 { print "a scrape answered " $1 > "/dev/stderr" } { print $2 }' | sort -n |
    awk '{ t[NR] = $1 } END {
    printf "scrape of 256 switches over TLS with basic auth: median %.2f ms, slowest %.2f ms" \
        " (%d scrapes)\n", 1000 * t[int((NR + 1) / 2)], 1000 * t[NR], NR }'
echo "metrics size over TLS: $(tls_scrape | wc -c) bytes"
echo "resident with TLS and basic auth, after the scrapes: $(awk '/^VmRSS/ { print $2, $3 }' "/proc/$watcher/status")"
