# Debian packages the scripts need, and a function that installs only missing ones.
# debian/control's Build-Depends lists the same (g++ comes with build-essential there).
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libcli11-dev nlohmann-json3-dev prometheus-cpp-dev
    libcivetweb-dev libyaml-cpp-dev libssl-dev libcrypt-dev)
# The fonts with Arial's metrics, so that windows keep the proportions of their templates.
RUN_PACKAGES=(fonts-liberation iproute2)
# promtool, amtool, systemd-analyze and groff check the monitoring files and the man page (jq
# takes the Grafana dashboard's queries out for promtool); systemd-analyze opens the unit's
# Documentation= page with man (man-db). bash-completion, zsh and fish load nelumo-cli's
# completions for their tests.
TEST_PACKAGES=(clang clang-format libclang-rt-dev libgtest-dev libgmock-dev tftp-hpa desktop-file-utils
    appstream prometheus prometheus-alertmanager jq systemd groff-base man-db bash-completion zsh fish)
# Xvfb: the start-up is also measured on an X server, as on an operator's desktop.
# curl: the watcher's scrapes are timed from outside, as Prometheus makes them.
BENCH_PACKAGES=(libbenchmark-dev xvfb curl)
# Packing the .debs: debhelper builds them (dpkg-shlibdeps computes their dependencies),
# lintian checks them, logrotate reads the watcher's file; the validators check the
# desktop entry and the metainfo.
PACKAGE_PACKAGES=(build-essential dpkg-dev debhelper lintian logrotate file desktop-file-utils appstream)

install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}
