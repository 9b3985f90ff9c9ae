#!/usr/bin/env bash
# Shows that the tests' private Firebird servers do not depend on the machine's Firebird service:
# runs the server tests (or the tests matching $TESTS) with the system's server running, just
# restarted, and stopped, then leaves the service as it found it. Does nothing on a machine
# without the firebird3.0-server package. Needs root or sudo (it starts and stops the service)
# and a build with its tests (./scripts/test.sh, or KORVANE_BUILD_TESTS=ON ./scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
TESTS="${TESTS:-ServerTest}"
SERVICE=firebird3.0

if [ ! -x "/etc/init.d/$SERVICE" ] && [ ! -f "/usr/lib/systemd/system/$SERVICE.service" ]; then
    echo "check-system-firebird.sh: no system Firebird server here (package firebird3.0-server); nothing to check"
    exit 0
fi
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null || ! sudo -v; then
        echo "check-system-firebird.sh starts and stops the system's Firebird service: run it as root or as a user with sudo rights." >&2
        exit 1
    fi
    SUDO=(sudo)
fi
if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
    echo "check-system-firebird.sh: no tests built in $BUILD_DIR; run ./scripts/test.sh first" >&2
    exit 1
fi

service_do() {
    if [ -d /run/systemd/system ]; then
        "${SUDO[@]}" systemctl "$1" "$SERVICE.service"
    else
        "${SUDO[@]}" "/etc/init.d/$SERVICE" "$1" >/dev/null
    fi
}
listening() { ss -Hltn "sport = :3050" | grep -q .; }
wait_until() {
    local i
    for i in $(seq 1 300); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "check-system-firebird.sh: timed out waiting for: $*" >&2
    return 1
}
not_listening() { ! listening; }
run_tests() {
    echo "== $1: ctest -R '$TESTS'"
    (cd "$BUILD_DIR" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R "$TESTS")
}

was_running=0
if listening; then was_running=1; fi
restore() {
    if [ "$was_running" = 1 ]; then
        listening || service_do start
    else
        not_listening || service_do stop
    fi
}
trap restore EXIT

service_do start
wait_until listening
run_tests "system Firebird server running"
service_do restart
wait_until listening
run_tests "system Firebird server just restarted"
service_do stop
wait_until not_listening
run_tests "system Firebird server stopped"
echo "check-system-firebird.sh: the tests passed with the system's server running, just restarted and stopped"
