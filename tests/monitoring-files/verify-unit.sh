#!/usr/bin/env bash
# Verifies the watcher's systemd unit as installed: systemd-analyze checks that ExecStart's
# program exists and that the man page of Documentation= opens, neither of which is installed
# on a build machine. So the unit is verified as a copy whose ExecStart names a stand-in
# program, with the man page from the source tree; everything else is the unit as shipped.
# Any message fails the test: systemd-analyze only warns about an unknown key or section, or
# a value it cannot read.
#
#   verify-unit.sh <unit file> <man page>
set -euo pipefail
unit=$1
man_page=$2
program=/usr/bin/nelumo-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/man/man1" "$work/bin"
cp "$man_page" "$work/man/man1/"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/nelumo-cli"
chmod 755 "$work/bin/nelumo-cli"

copy=$work/$(basename "$unit")
sed "s#^ExecStart=$program #ExecStart=$work/bin/nelumo-cli #" "$unit" >"$copy"
# The stand-in must replace the one ExecStart, or the copy no longer says what is shipped.
if [ "$(grep -c "^ExecStart=$work/bin/nelumo-cli watch " "$copy")" != 1 ] ||
    [ "$(grep -c '^ExecStart=' "$copy")" != 1 ]; then
    echo "$unit: expected exactly one ExecStart=$program watch ..." >&2
    exit 1
fi

verify() {
    local messages
    messages=$(MANPATH=$work/man SYSTEMD_LOG_COLOR=0 systemd-analyze verify "$1" 2>&1) || {
        echo "$messages" >&2
        exit 1
    }
    if [ -n "$messages" ]; then
        echo "$messages" >&2
        exit 1
    fi
}
verify "$copy"
# The settings left commented out for the operator to take in (#Key=value) must hold too.
mkdir "$work/examples"
examples=$work/examples/$(basename "$unit")
sed 's/^#\([A-Za-z]*=\)/\1/' "$copy" >"$examples"
verify "$examples"
echo "$unit: verified, with its commented-out settings and without"
