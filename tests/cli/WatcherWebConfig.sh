#!/usr/bin/env bash
# The watcher's --web.config.file as an operator and a scraper meet it: TLS with a throwaway
# self-signed certificate, basic authentication, the messages and exit status of a bad file at
# start, and reloads that swap the users or keep the configuration in force. curl scrapes on
# loopback; the watcher's polls stay in the test LAN. Its lines are read in JSON, by jq.
#
#   WatcherWebConfig.sh NELUMO_CLI
#
# Runs inside scripts/lab --no-agent.
set -euo pipefail

cli=$1
[ -n "${NELUMO_LAB:-}" ] || { echo "runs only inside scripts/lab" >&2; exit 77; }

work=$(mktemp -d)
watcher=
finish() {
    [ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "FAILED: $*" >&2
    [ ! -f "$work/watch.log" ] || { echo "--- watcher:" >&2; cat "$work/watch.log" >&2; }
    exit 1
}

# The level and message of the watcher's lines that hold the text, one a line.
lines_with() { # text, log file
    grep -F -- "$1" "$2" | jq -r '"\(.level) \(.msg)"'
}

expect_eq() { # what, got, expected
    [ "$2" = "$3" ] || fail "$1: got [$2], expected [$3]"
}

port=19871
url=https://127.0.0.1:$port
# alice / secret and bob / hunter2, at bcrypt's lowest cost.
alice='$2y$04$62HuHGM3aDnNbNgpNvc.Tufru12DJsUYa/Q4taW.MYvalLXo28sTy'
bob='$2y$04$F1x86sPA2S1Fm9acU2uPJOidLJsU4Qz5HF4DMyZDYitOovnja80ea'

cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout server.key -out server.crt 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=other \
    -keyout other.key -out other.crt 2>/dev/null
echo "198.51.100.10 edge-10" >switches.txt

web_config() { # min_version, then user lines
    local min=$1
    shift
    printf 'tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n'
    printf '  min_version: %s\nbasic_auth_users:\n' "$min"
    printf '  %s\n' "$@"
}

start_watcher() {
    rm -f watch.log # not to find the line of the watcher before
    "$cli" watch --targets switches.txt --listen 127.0.0.1:$port --web.config.file web.yml \
        --log.format json 2>watch.log &
    watcher=$!
    local deadline=$((SECONDS + 20))
    until grep -q 'Serving /metrics' watch.log 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the watcher did not start"
        sleep 0.1
    done
}

stop_watcher() {
    kill "$watcher"
    wait "$watcher" || true
    watcher=
}

status() { # curl's options: the HTTP status, 000 when no HTTP answer came
    curl -s --cacert server.crt -o /dev/null -w '%{http_code}' "$@" || true
}

wait_for_line() { # text, what is missing when it does not come
    local deadline=$((SECONDS + 10))
    until grep -q "$1" watch.log; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$2"
        sleep 0.1
    done
}

reload_gauge() {
    curl -s --cacert server.crt -u alice:secret "$url/metrics" |
        sed -n 's/^nelumo_config_last_reload_successful //p'
}

# A bad file at start: its reason in one line, exit status 4, nothing served.
cat >unknown.yml <<'YML'
basic_auth_users: {}
tls_server_config:
  cert_file: server.crt
  key_file: server.key
  client_ca_file: ca.crt
YML
cat >typo.yml <<'YML'
tls_server_conf:
  cert_file: server.crt
YML
printf 'basic_auth_users:\n  carol: $2y$10$tooshort\n' >hash.yml
printf 'tls_server_config:\n  cert_file: missing.crt\n  key_file: server.key\n' >missing.yml
printf 'tls_server_config:\n  cert_file: server.crt\n  key_file: other.key\n' >mismatch.yml
printf 'tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  min_version: TLS14\n' >version.yml
printf 'basic_auth_users:\n  alice: [1, 2\n' >syntax.yml
while IFS='|' read -r file message; do
    code=0
    "$cli" watch --targets switches.txt --listen 127.0.0.1:$port --web.config.file "$file" \
        --log.format json 2>start.log || code=$?
    expect_eq "exit status for $file" "$code" 4
    expect_eq "message for $file" "$(jq -r '"\(.level) \(.msg)"' start.log)" "ERROR $message"
done <<LIST
unknown.yml|unknown.yml:5: tls_server_config.client_ca_file is not supported by the watcher (it takes tls_server_config: cert_file, key_file, min_version, max_version; and basic_auth_users).
typo.yml|typo.yml:1: unknown key tls_server_conf.
hash.yml|hash.yml:2: the password hash of user "carol" is not a bcrypt hash (\$2y\$, \$2b\$ or \$2a\$, as htpasswd -B makes).
missing.yml|cannot open $work/missing.crt: No such file or directory.
mismatch.yml|the key $work/other.key is not the key of the certificate $work/server.crt.
version.yml|version.yml:4: tls_server_config.min_version "TLS14" is none of TLS10, TLS11, TLS12, TLS13.
syntax.yml|syntax.yml:3:1: not valid YAML: end of sequence flow not found.
nothing.yml|cannot open nothing.yml: No such file or directory.
LIST

# TLS and alice: every path wants her credentials.
web_config TLS12 "alice: $alice" >web.yml
start_watcher
expect_eq "the start line" "$(lines_with 'Serving /metrics' watch.log)" \
    "INFO Serving /metrics on port $port over TLS, to 1 user by basic authentication."
expect_eq "no credentials" "$(status "$url/metrics")" 401
expect_eq "the challenge" "$(curl -s --cacert server.crt -D - -o /dev/null "$url/metrics" |
    tr -d '\r' | grep -i '^WWW-Authenticate:')" "WWW-Authenticate: Basic"
expect_eq "a wrong password" "$(status -u alice:wrong "$url/metrics")" 401
expect_eq "an unknown user" "$(status -u mallory:secret "$url/metrics")" 401
expect_eq "the landing page without credentials" "$(status "$url/")" 401
expect_eq "a reload without credentials" "$(status -X POST "$url/-/reload")" 401
metrics=$(curl -s --cacert server.crt -u alice:secret "$url/metrics")
[[ $metrics == *'nelumo_monitored_switches 1'* ]] || fail "alice's scrape: $metrics"
expect_eq "the landing page" "$(status -u alice:secret "$url/")" 200
expect_eq "plain HTTP on the TLS port" "$(status "http://127.0.0.1:$port/metrics")" 000
expect_eq "TLS 1.1" "$(status --tlsv1.1 --tls-max 1.1 -u alice:secret "$url/metrics")" 000
expect_eq "TLS 1.2" "$(status --tlsv1.2 --tls-max 1.2 -u alice:secret "$url/metrics")" 200
! grep -q 'secret\|wrong\|Authorization' watch.log || fail "a password or header was logged"

# A broken web configuration at a reload: the one in force stays, the reload counts as failed.
printf 'basic_auth_users:\n  alice: plain-text\n' >web.yml
kill -HUP "$watcher"
wait_for_line 'Reload failed' "no line for the failed reload"
expect_eq "the failed reload's line" "$(lines_with 'Reload failed' watch.log)" \
    'ERROR Reload failed, the web configuration in force stays: web.yml:2: the password hash of user "alice" is not a bcrypt hash ($2y$, $2b$ or $2a$, as htpasswd -B makes).'
expect_eq "the reload gauge after a failed reload" "$(reload_gauge)" 0
expect_eq "alice after the failed reload" "$(status -u alice:secret "$url/metrics")" 200
expect_eq "POST /-/reload of the broken file" \
    "$(curl -s --cacert server.crt -u alice:secret -X POST "$url/-/reload")" \
    'failed to reload config: web.yml:2: the password hash of user "alice" is not a bcrypt hash ($2y$, $2b$ or $2a$, as htpasswd -B makes)'

# The users swapped live, over POST /-/reload.
web_config TLS12 "bob: $bob" >web.yml
expect_eq "POST /-/reload" "$(status -u alice:secret -X POST "$url/-/reload")" 200
expect_eq "alice once removed" "$(status -u alice:secret "$url/metrics")" 401
expect_eq "bob once added" "$(status -u bob:hunter2 "$url/metrics")" 200
expect_eq "the reload gauge" "$(curl -s --cacert server.crt -u bob:hunter2 "$url/metrics" |
    sed -n 's/^nelumo_config_last_reload_successful //p')" 1

# A TLS change waits for the next start, and says so.
web_config TLS13 "bob: $bob" >web.yml
kill -HUP "$watcher"
wait_for_line 'take effect when the watcher restarts' "no line for the TLS change"
expect_eq "the TLS change's line" "$(lines_with 'TLS settings' watch.log)" \
    "WARN The TLS settings of web.yml changed: they take effect when the watcher restarts."
expect_eq "TLS 1.2 until the restart" "$(status --tls-max 1.2 -u bob:hunter2 "$url/metrics")" 200
stop_watcher
start_watcher
expect_eq "TLS 1.2 under min_version TLS13" "$(status --tls-max 1.2 -u bob:hunter2 "$url/metrics")" 000
expect_eq "TLS 1.3 under min_version TLS13" "$(status --tlsv1.3 -u bob:hunter2 "$url/metrics")" 200
stop_watcher

# An empty file: plain HTTP for anyone.
: >web.yml
start_watcher
expect_eq "an empty web configuration" \
    "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/metrics")" 200
stop_watcher
echo "PASSED"
