#!/usr/bin/env bash
# Configures (once) and builds Korvane into ${BUILD_DIR:-build}. KORVANE_BUILD_TESTS and
# KORVANE_BUILD_BENCH (ON or OFF) choose whether the tests and benchmarks are built; when set to
# something other than what the build folder was configured with, it is configured again. BUILD_JOBS
# limits the parallel compile jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
options=()
for option in KORVANE_BUILD_TESTS KORVANE_BUILD_BENCH; do
    value="${!option:-}"
    if [ -n "$value" ] && ! grep -qx "$option:BOOL=$value" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
        options+=("-D$option=$value")
    fi
done
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
    cmake -S . -B "$BUILD_DIR" "${options[@]}"
fi
cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}"
