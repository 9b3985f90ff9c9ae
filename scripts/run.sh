#!/usr/bin/env bash
# Installs what is needed, builds, prepares the embedded database beside the program on the
# first run (with demo data) and starts Korvane.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${SKIP_INSTALL:-0}" != "1" ]; then ./scripts/install-deps.sh; fi
./scripts/build.sh
DB="$BUILD_DIR/bin/ApBanco.gdb"
"$BUILD_DIR/bin/korvane-prepare-db" "$DB" --demo --if-missing
exec "$BUILD_DIR/bin/korvane" "$@"
