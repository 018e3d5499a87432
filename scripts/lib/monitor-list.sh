# Sourced by the watcher's benchmarks and tests.

# Writes a Monitor List file as the window saves switches typed in by hand, one 340-byte
# record an address: the tag of a switch typed in by hand (25257376, offset 0), its address
# text (offset 149) and its address (offset 272), integers little-endian; nothing else.
#
#   write_monitor_list FILE ADDRESS...
write_monitor_list() {
    local file=$1 address o1 o2 o3 o4 packed
    shift
    : >"$file"
    for address in "$@"; do
        IFS=. read -r o1 o2 o3 o4 <<<"$address"
        printf -v packed '\\x%02x\\x%02x\\x%02x\\x%02x' "$o4" "$o3" "$o2" "$o1"
        {
            printf '\xa0\x65\x81\x01'
            head -c 145 /dev/zero
            printf '%s' "$address"
            head -c $((272 - 149 - ${#address})) /dev/zero
            printf '%b' "$packed"
            head -c $((340 - 276)) /dev/zero
        } >>"$file"
    done
}

# Waits up to a minute until the watcher serving on 127.0.0.1:PORT has COUNT switches up;
# says how many were.
#
#   wait_switches_up PORT COUNT
wait_switches_up() {
    local port=$1 count=$2 up=0
    for _ in $(seq 120); do
        up=$(curl -s "http://127.0.0.1:$port/metrics" | grep -c '^nelumo_switch_up{.*} 1$' || true)
        [ "$up" -lt "$count" ] || break
        sleep 0.5
    done
    echo "switches up: $up of $count"
}
