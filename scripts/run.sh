#!/usr/bin/env bash
# Installs what building and running the program needs (only what is missing), builds, prepares
# the embedded database beside the program on the first run (with demo data) and starts Korvane.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "Korvane is a desktop program and needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); without one, run: xvfb-run -a ./scripts/run.sh (package xvfb)" >&2
    exit 1
fi
if [ "${SKIP_INSTALL:-0}" != "1" ]; then ./scripts/install-deps.sh run; fi
# Without the test tools the build leaves the tests and benchmarks out.
if [ -n "$(./scripts/install-deps.sh --missing test)" ]; then
    export KORVANE_BUILD_TESTS="${KORVANE_BUILD_TESTS:-OFF}" KORVANE_BUILD_BENCH="${KORVANE_BUILD_BENCH:-OFF}"
fi
./scripts/build.sh
DB="$BUILD_DIR/bin/ApBanco.gdb"
"$BUILD_DIR/bin/korvane-prepare-db" "$DB" --demo --if-missing
exec "$BUILD_DIR/bin/korvane" "$@"
