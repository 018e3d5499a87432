#!/usr/bin/env bash
# nelumo-cli's completion for one shell as a user at the prompt meets it: found by the shell
# where the package installs it, valid for the shell, and offering exactly the candidates of
# each command line of the table below. The same table holds for bash, zsh and fish.
#
#   check-completions.sh bash|zsh|fish DATADIR
#
# DATADIR holds the completions as under /usr/share: bash-completion/completions/nelumo-cli,
# zsh/vendor-completions/_nelumo-cli (a folder of Debian's zsh fpath) and
# fish/vendor_completions.d/nelumo-cli.fish. bash and fish look there through XDG_DATA_DIRS.
set -euo pipefail
shell=$1
share=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

# Where the package puts the shell's completion, and what loads it from there.
case $shell in
bash)
    script=$share/bash-completion/completions/nelumo-cli
    loader=/usr/share/bash-completion/bash_completion
    ;;
zsh)
    script=$share/zsh/vendor-completions/_nelumo-cli
    loader=$(command -v zsh || true)
    ;;
fish)
    script=$share/fish/vendor_completions.d/nelumo-cli.fish
    loader=$(command -v fish || true)
    ;;
*)
    echo "no such shell: $shell" >&2
    exit 2
    ;;
esac
[ -n "$loader" ] && [ -e "$loader" ] || {
    echo "$shell or its completion loader is not installed (./scripts/test installs it)" >&2
    exit 1
}
[ -s "$script" ] || { echo "no completion at $script" >&2; exit 1; }
case $shell in
bash) bash -n "$script" ;;
zsh) zsh -n "$script" ;;
fish) fish --no-execute "$script" ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch firmware.bin
# fish loads the completion of a command it can find.
mkdir bin
printf '#!/bin/sh\n' >bin/nelumo-cli
chmod +x bin/nelumo-cli
# The shells read no configuration of the user running the test.
export PATH=$work/bin:$PATH XDG_DATA_DIRS=$share HOME=$work XDG_CONFIG_HOME=$work/config \
    XDG_DATA_HOME=$work/data
interfaces=$(cd /sys/class/net && echo *)

# What is written after "nelumo-cli ", with the cursor at its end | the candidates, sorted.
cases=(
    "|apply backup dhcp-refresh diff discover interfaces monitor-list password set show upgrade watch"
    "up|upgrade"
    "d|dhcp-refresh diff discover"
    "discover --out|--output"
    "discover --|--fields --help --interface --json --no-header --output --password-file --password-stdin --retries --timeout --version"
    "watch --|--help --listen --log.format --log.level --monitor-file --password-file --password-stdin --targets --version --web.config.file --web.listen-address"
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

# bash: bash-completion loads the completion on the first Tab after nelumo-cli; then the
# function that "complete -p" names is called as readline calls it, with the line split into
# COMP_WORDS at blanks and at "=" (COMP_WORDBREAKS).
complete_bash() (
    set +eu
    source "$loader"
    _completion_loader nelumo-cli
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
    "$function" nelumo-cli "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}"
)
# zsh: compinit binds _nelumo-cli by its #compdef line.
complete_zsh() {
    "$here/complete-in-zsh.zsh" "$(dirname "$script")" "nelumo-cli $1"
}
# fish writes a value completed after "=" with its option, as it puts it on the line.
complete_fish() {
    fish -c 'complete -C $argv[1]' "nelumo-cli $1" | cut -f1 |
        sed -E 's/^--[a-z-]+=//'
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
