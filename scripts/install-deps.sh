#!/usr/bin/env bash
# Installs the Debian 12 packages Korvane needs, and only those that are missing:
#   install-deps.sh run    what building and running the program needs
#   install-deps.sh test   that, plus the test tools and the servers the tests start for themselves
#   install-deps.sh --missing run|test   only prints the missing packages
# The Dovecot and Firebird server packages are installed with their services neither started nor
# enabled: the tests start private instances on loopback ports; nothing should listen on the
# machine because of them.
set -euo pipefail

# One list per purpose; add a package to the list it is needed for.
BUILD_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
    firebird-dev libcurl4-openssl-dev libgmime-3.0-dev
    qtkeychain-qt6-dev
    libzip-dev
)
RUN_PACKAGES=(
    libfbclient2 firebird3.0-server-core libzip4 libqt6svg6
    qt6-translations-l10n
)
TEST_PACKAGES=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    firebird3.0-utils poppler-utils xvfb xauth openssl iproute2
    openbox x11-utils
    libreoffice-writer-nogui
    gnome-keyring dbus-daemon dbus-bin
)
# Servers the tests start privately (see tests/support); their system services stay off.
SERVER_PACKAGES=(
    dovecot-core dovecot-pop3d firebird3.0-server
)
# What each server package would serve: systemd units, init script, ports.
declare -A SERVER_UNITS=([dovecot-core]="dovecot.service dovecot.socket" [firebird3.0-server]="firebird3.0.service")
declare -A SERVER_INIT=([dovecot-core]=dovecot [firebird3.0-server]=firebird3.0)
declare -A SERVER_PORTS=([dovecot-core]="110 995 143 993" [dovecot-pop3d]="110 995" [firebird3.0-server]="3050")

usage() { echo "usage: $0 [--missing] run|test" >&2; exit 2; }

only_list=0
if [ "${1:-}" = "--missing" ]; then only_list=1; shift; fi
profile="${1:-test}"
case "$profile" in
    run) wanted=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}") ;;
    test) wanted=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SERVER_PACKAGES[@]}") ;;
    *) usage ;;
esac

installed() { dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed; }

missing=()
for p in "${wanted[@]}"; do installed "$p" || missing+=("$p"); done

if [ "$only_list" = 1 ]; then
    if [ ${#missing[@]} -gt 0 ]; then printf '%s\n' "${missing[@]}"; fi
    exit 0
fi

# The check after an install: nothing may listen on the ports of the server packages this run
# installed (given as arguments). A server the owner of the machine set up before is theirs: it is
# reported, not touched.
check_server_ports() {
    local ours=" $* " p port found=() foreign=()
    command -v ss >/dev/null || { echo "install-deps.sh: ss (package iproute2) is missing; ports not checked" >&2; return 0; }
    for p in "${SERVER_PACKAGES[@]}"; do
        for port in ${SERVER_PORTS[$p]:-}; do
            if ss -Hltn "sport = :$port" | grep -q .; then
                if [[ "$ours" == *" $p "* ]]; then found+=("$port"); else foreign+=("$port"); fi
            fi
        done
    done
    if [ ${#foreign[@]} -gt 0 ]; then
        echo "install-deps.sh: note: port(s) ${foreign[*]} served by a service set up on this machine before; Korvane's tests do not use it"
    fi
    if [ ${#found[@]} -gt 0 ]; then
        echo "install-deps.sh: after installing the server packages something listens on port(s) ${found[*]} (ss -ltn); expected nothing" >&2
        exit 1
    fi
}

if [ ${#missing[@]} -eq 0 ]; then
    if [ "$profile" = test ]; then check_server_ports; fi
    exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Installing the missing packages (${missing[*]}) needs root: run this as root, or install sudo and give this user sudo rights." >&2
        exit 1
    fi
    if ! sudo -v 2>/dev/null; then
        echo "Installing the missing packages (${missing[*]}) needs root, and sudo did not allow it: run this as root, or give this user sudo rights." >&2
        exit 1
    fi
    SUDO=(sudo)
fi

new_servers=()
for p in "${SERVER_PACKAGES[@]}"; do
    if [[ " ${missing[*]} " == *" $p "* ]]; then new_servers+=("$p"); fi
done

# While apt-get runs, policy-rc.d answers 101 ("action forbidden"), so the packages' scripts do
# not start their services (invoke-rc.d and deb-systemd-invoke both ask it). An existing
# policy-rc.d is put back afterwards.
POLICY=/usr/sbin/policy-rc.d
policy_backup=""
restore_policy() {
    if [ -n "$policy_backup" ]; then
        "${SUDO[@]}" mv -f "$policy_backup" "$POLICY"
    else
        "${SUDO[@]}" rm -f "$POLICY"
    fi
}
if [ ${#new_servers[@]} -gt 0 ]; then
    if [ -e "$POLICY" ]; then
        policy_backup="$POLICY.korvane-saved"
        "${SUDO[@]}" mv -f "$POLICY" "$policy_backup"
    fi
    trap restore_policy EXIT
    printf '#!/bin/sh\n# Written by Korvane'"'"'s install-deps.sh while it installs; removed afterwards.\nexit 101\n' |
        "${SUDO[@]}" tee "$POLICY" >/dev/null
    "${SUDO[@]}" chmod 755 "$POLICY"
fi

"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"

if [ ${#new_servers[@]} -gt 0 ]; then
    restore_policy
    trap - EXIT
    # The packages enable their services for the next boot: undo that (systemd units, and the
    # init scripts, which machines without systemd use), and stop anything that started anyway.
    for p in "${new_servers[@]}"; do
        units=(${SERVER_UNITS[$p]:-})
        if [ ${#units[@]} -gt 0 ] && command -v systemctl >/dev/null; then
            if [ -d /run/systemd/system ]; then
                "${SUDO[@]}" systemctl disable --now "${units[@]}" >/dev/null 2>&1 || true
            else
                "${SUDO[@]}" systemctl disable "${units[@]}" >/dev/null 2>&1 || true
            fi
        fi
        script="${SERVER_INIT[$p]:-}"
        if [ -n "$script" ] && [ -x "/etc/init.d/$script" ]; then
            "${SUDO[@]}" update-rc.d "$script" disable >/dev/null 2>&1 || true
            if [ ! -d /run/systemd/system ]; then "${SUDO[@]}" "/etc/init.d/$script" stop >/dev/null 2>&1 || true; fi
        fi
    done
    echo "install-deps.sh: installed ${new_servers[*]} with their services stopped and disabled (the tests start their own)"
fi
if [ "$profile" = test ]; then check_server_ports "${new_servers[@]}"; fi
