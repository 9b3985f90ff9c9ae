#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it for ${FUZZ_SECONDS:-60} seconds on the CV
# texts of tests/data as seeds. Needs the packages of install-deps.sh plus clang.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --target fuzz_import
mkdir -p "$BUILD_DIR/corpus"
cp -n tests/data/cv/*.txt "$BUILD_DIR/corpus/" 2>/dev/null || true
# Leak checks are off: the Firebird client keeps iconv converters for the life of the process.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$BUILD_DIR/fuzz/fuzz_import" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 -rss_limit_mb=4096 "$BUILD_DIR/corpus"
