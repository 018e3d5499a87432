#!/usr/bin/env zsh
# Prints, one a line, the candidates an interactive zsh offers for a command line, with the
# completion functions of a folder first in its fpath: Tab is typed in a zsh on a pseudo
# terminal, where compadd is wrapped to write each match it is given to a file.
#
#   complete-in-zsh.zsh FOLDER 'COMMAND LINE'
zmodload zsh/zpty
folder=$1 line=$2
work=$(mktemp -d)
trap 'zpty -d z 2>/dev/null; rm -rf $work' EXIT

# The zsh on the terminal reads what is typed in order; a file it makes tells that it came to
# the line before, so no step races the next.
await() {
    local i
    for i in {1..600}; do
        [[ -e $work/$1 ]] && return 0
        sleep 0.05
    done
    print -u2 "complete-in-zsh: the shell on the terminal did not get to $1"
    exit 1
}

zpty z zsh -f -i
zpty -w z "PS1=''; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
# Matches given with -O, -A or -D are someone's scratch list, not candidates shown.
zpty -w z 'compadd() {
    local -a matches
    if (( ${@[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
    builtin compadd -O matches "$@"
    print -rl -- $matches >>'${(q)work}'/matches
    builtin compadd "$@"
}'
zpty -w z ": >${(q)work}/ready"
await ready
zpty -w -n z "$line"$'\t'
# Ctrl-U drops the completed line; the command after it runs once the completion is done.
zpty -w z $'\C-u'": >${(q)work}/done"
await done
[[ -e $work/matches ]] && grep -v '^$' $work/matches
exit 0
