#!/usr/bin/env bash
# Installs what building and testing needs (only what is missing), builds and runs the whole test
# suite. The tests need no graphical session (they run offscreen) and no running service: the
# POP3 and Firebird servers they talk to are private instances each test starts on a loopback port.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${SKIP_INSTALL:-0}" != "1" ]; then ./scripts/install-deps.sh test; fi
KORVANE_BUILD_TESTS=ON KORVANE_BUILD_BENCH=ON ./scripts/build.sh
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
