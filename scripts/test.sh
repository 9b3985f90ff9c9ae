#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${SKIP_INSTALL:-0}" != "1" ]; then ./scripts/install-deps.sh; fi
./scripts/build.sh
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
