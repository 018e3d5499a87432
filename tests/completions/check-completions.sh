#!/usr/bin/env bash
# nelumo-cli's completion for one shell as a user at the prompt meets it: the script must be
# valid for its shell, and each command line of the table below must offer exactly its
# candidates. The same table holds for bash, zsh and fish.
#
#   check-completions.sh bash|zsh|fish SCRIPT
set -euo pipefail
shell=$1
script=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

command -v "$shell" >/dev/null || {
    echo "$shell is not installed (./scripts/test installs it)" >&2
    exit 1
}
case $shell in
bash) bash -n "$script" ;;
zsh) zsh -n "$script" ;;
fish) fish --no-execute "$script" ;;
*) echo "no such shell: $shell" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch firmware.bin
interfaces=$(cd /sys/class/net && echo *)

# What is written after "nelumo-cli ", with the cursor at its end | the candidates, sorted.
cases=(
    "|apply backup dhcp-refresh diff discover interfaces password set show upgrade watch"
    "up|upgrade"
    "d|dhcp-refresh diff discover"
    "discover --out|--output"
    "discover --|--fields --help --interface --json --no-header --output --password-file --password-stdin --retries --timeout --version"
    "watch --|--help --listen --monitor-file --password-file --password-stdin --version"
    "discover --output |csv json table"
    "discover --output=|csv json table"
    "discover --output=j|json"
    "set --dhcp |off on"
    "discover --interface |$interfaces"
    "discover --timeout |"
    "--password-stdin sh|show"
    "--password-file firmware.bin sh|show"
    "show --pass|--password-file --password-stdin"
    "--password-file fi|firmware.bin"
    "show --targets-file fi|firmware.bin"
    "show 001122334455 fi|"
    "upgrade 001122334455 fi|firmware.bin"
    "apply fi|firmware.bin"
    "diff fi|firmware.bin"
)

# bash: the function that "complete -p" names, called as readline calls it, with the line
# split into COMP_WORDS at blanks and at "=" (COMP_WORDBREAKS).
complete_bash() (
    source "$script"
    local function words=(nelumo-cli) word
    function=$(complete -p nelumo-cli | sed -nE 's/.* -F ([^ ]+) .*/\1/p')
    set -f
    for word in $1; do
        if [[ $word == *=* ]]; then
            words+=("${word%%=*}" "=")
            [[ -z ${word#*=} ]] || words+=("${word#*=}")
        else
            words+=("$word")
        fi
    done
    set +f
    [[ -n $1 && $1 != *" " ]] || words+=("")
    COMP_LINE="nelumo-cli $1"
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    set +eu
    "$function" nelumo-cli "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}"
)
complete_zsh() {
    [ "$(basename "$script")" = _nelumo-cli ] || {
        echo "zsh finds the completion of nelumo-cli by the name _nelumo-cli" >&2
        return 1
    }
    "$here/complete-in-zsh.zsh" "$(dirname "$script")" "nelumo-cli $1"
}
# fish writes a value completed after "=" with its option, as it puts it on the line.
complete_fish() {
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$script" "nelumo-cli $1" |
        cut -f1 | sed -E 's/^--[a-z-]+=//'
}

failed=0
for entry in "${cases[@]}"; do
    line=${entry%|*}
    expected=${entry#*|}
    got=$("complete_$shell" "$line" | sort -u | tr '\n' ' ')
    got=${got% }
    if [ "$got" != "$expected" ]; then
        echo "nelumo-cli $line<Tab>: expected [$expected], got [$got]"
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "$shell: every command line completes as expected"
exit "$failed"
