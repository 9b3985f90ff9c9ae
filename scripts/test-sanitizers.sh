#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer into
# ${ASAN_BUILD_DIR:-build-asan} and runs them, one program after another: the data layer and window
# framework first, then every other test program. Any finding fails. BUILD_JOBS limits the
# parallel compile jobs (all cores by default).
#
# The programs named on the command line are the only ones run. SANITIZER_DEADLINE (seconds since
# the epoch) bounds the run: a program is started (built and run) only while the longest program
# so far would still end before it; the ones left out are named at the end. CI sets it so that the
# run ends within its time, with a margin.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
FIRST=(test_db test_ui test_maintenance)
if [ "$#" -gt 0 ]; then
    PROGRAMS=("$@")
else
    PROGRAMS=("${FIRST[@]}")
    for program in $(grep -oE 'korvane_add_(gui_)?test\((test_[a-z0-9_]+)' tests/CMakeLists.txt | sed 's/.*(//'); do
        [[ " ${PROGRAMS[*]} " == *" $program "* ]] || PROGRAMS+=("$program")
    done
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCH=OFF
fi

SUPPRESSIONS="$PWD/scripts/sanitizers"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$SUPPRESSIONS/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen
# LeakSanitizer's stop-the-world tracer now and then crashes at exit ("Tracer caught signal 11")
# after every test has passed: a fault of the tool, not a finding, so that run, and only that
# kind of run, is repeated (twice at most). A leak, an ASan or UBSan report or a failed test
# fails at once.
tracer_crashed() {
    grep -q 'Tracer caught signal' "$1" && grep -q 'LeakSanitizer has encountered a fatal error' "$1" \
        && ! grep -qE 'ERROR: (LeakSanitizer: detected|AddressSanitizer)|runtime error:|\[  FAILED  \]' "$1"
}

LOG="$(mktemp)"
trap 'rm -f "$LOG"' EXIT
status=0
longest=0
skipped=()
for program in "${PROGRAMS[@]}"; do
    started=$(date +%s)
    # A program may have to build most of the libraries first: never reckon with less than ten
    # minutes.
    expected=$(( longest > 600 ? longest : 600 ))
    if [ -n "${SANITIZER_DEADLINE:-}" ] && [ $(( started + expected )) -gt "$SANITIZER_DEADLINE" ]; then
        skipped+=("$program")
        continue
    fi
    echo "== $program under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}" --target "$program"
    for attempt in 1 2 3; do
        if "$BUILD_DIR/tests/$program" --gtest_brief=1 > "$LOG" 2>&1; then
            cat "$LOG"
            break
        fi
        cat "$LOG"
        if [ "$attempt" -lt 3 ] && tracer_crashed "$LOG"; then
            echo "== $program: LeakSanitizer's tracer crashed after the tests passed; running it again" >&2
            continue
        fi
        echo "== $program: FAILED" >&2
        status=1
        break
    done
    took=$(( $(date +%s) - started ))
    (( took > longest )) && longest=$took
done
if [ "${#skipped[@]}" -gt 0 ]; then
    echo "== not run for lack of time: ${skipped[*]}"
fi
exit $status
