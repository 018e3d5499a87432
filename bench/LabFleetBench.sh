#!/usr/bin/env bash
# nelumo-cli over many switches: apply of a backup of 256 switches that all differ in one
# setting, diff of the same 256, and a firmware roll-out of 16 switches with a 1 MiB image one
# after the other and four side by side, in the same run.
#
#   scripts/lab --switches 256 --agent-nice 10 -- bench/LabFleetBench.sh BUILD_DIR
set -euo pipefail

build=$1
cli=$build/bin/nelumo-cli
timeout=3
[ -n "${NELUMO_LAB:-}" ] || { echo "runs only inside scripts/lab" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'admin\n' >"$work/password"
chmod 600 "$work/password"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Runs the command, prints its wall time in milliseconds and its exit status.
timed() {
    local start end status=0
    start=$(now_ms)
    "$@" >"$work/out" 2>"$work/err" || status=$?
    end=$(now_ms)
    echo "$((end - start)) $status"
}

"$cli" backup --json --timeout "$timeout" >"$work/backup.json"
count=$(grep -c '"mac"' "$work/backup.json")
echo "backup: $count switches"
# Every switch's location differs from the backup's.
sed -E 's/("location": )"[^"]*"/\1"put back by the bench"/' "$work/backup.json" >"$work/moved.json"

read -r ms status < <(timed "$cli" diff "$work/moved.json" --timeout "$timeout")
echo "diff of $count switches, all differing: $ms ms (exit $status," \
    "$(($(wc -l <"$work/out") - 1)) differences), bound $((timeout * 1000 + 500)) ms"
read -r ms status < <(timed "$cli" --password-file "$work/password" apply "$work/moved.json" \
    --timeout "$timeout")
echo "apply of $count switches, each differing in one setting: $ms ms (exit $status," \
    "$(grep -c ' done ' "$work/out") done), bound $((timeout * 1000 + 2000)) ms"
read -r ms status < <(timed "$cli" diff "$work/moved.json" --timeout "$timeout")
echo "diff of $count switches after it: $ms ms (exit $status), bound $((timeout * 1000 + 500)) ms"
# The switches as they were.
"$cli" --password-file "$work/password" apply "$work/backup.json" --timeout "$timeout" >/dev/null

# The roll-out: 16 switches, a 1 MiB image.
head -c $((1024 * 1024)) /dev/urandom >"$work/image.hex"
for i in $(seq 11 26); do echo "198.51.100.$i"; done >"$work/sixteen.txt"
read -r one status < <(timed "$cli" --password-file "$work/password" upgrade \
    --targets-file "$work/sixteen.txt" "$work/image.hex" --parallel 1)
echo "upgrade of 16 switches one after the other: $one ms (exit $status," \
    "$(grep -c ' done ' "$work/out") done)"
read -r four status < <(timed "$cli" --password-file "$work/password" upgrade \
    --targets-file "$work/sixteen.txt" "$work/image.hex" --parallel 4)
echo "upgrade of 16 switches, 4 side by side: $four ms (exit $status," \
    "$(grep -c ' done ' "$work/out") done): $(awk -v a="$four" -v b="$one" \
    'BEGIN { printf "%.2f", a / b }') of one after the other (bound 0.35)"
