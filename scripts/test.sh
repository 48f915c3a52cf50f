#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal build and one
# under AddressSanitizer with UndefinedBehaviorSanitizer. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# The station and page tests run the real link and window against simulated peers with short
# waits: half the cores for tests leaves them the time a loaded machine takes.
test_jobs=$(( jobs / 2 > 2 ? jobs / 2 : 2 ))
passed=0
failed=0
# count_results <ctest log>: adds the log's summary line to the totals.
count_results() {
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1) || return 0
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}
run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DORVALON_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    local log="$dir/ctest-summary.log"
    local rc=0
    ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout 900 2>&1 | tee "$log" || rc=$?
    count_results "$log"
    return $rc
}

echo "== normal build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALON_SANITIZE=ON -DORVALON_BUILD_BENCH=OFF

echo "== thread sanitizer build (station link, DeviceManager, registry, host-network threads, pages)"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
# Qt itself is not built with ThreadSanitizer: its own accesses are not watched (they would be
# reported as races they are not), while every access of our code, the tests' included, is.
# No suppressions: a race anywhere in our code fails the step.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
cmake -S . -B build-tsan -G Ninja -DORVALON_WERROR=ON -DORVALON_TSAN=ON \
    -DORVALON_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
tsan_labels='^(proto|hid|link|codec|tz|station|devicemanager|registry|netprobe|wizard|mfgtest)$'
# Of the end-to-end tests, the whole setup walk: every page over the real threads.
tsan_e2e='^tst_e2e_setup$'
mapfile -t tsan_targets < <(ctest --test-dir build-tsan -N -L "$tsan_labels" |
    sed -nE 's/^ *Test +#[0-9]+: ([A-Za-z0-9_]+)$/\1/p')
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}" tst_e2e_setup
rc=0
ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" --timeout 900 -L "$tsan_labels" \
    2>&1 | tee build-tsan/ctest-summary.log || rc=$?
count_results build-tsan/ctest-summary.log
ctest --test-dir build-tsan --output-on-failure --timeout 900 -R "$tsan_e2e" \
    2>&1 | tee build-tsan/ctest-e2e-summary.log || rc=$?
count_results build-tsan/ctest-e2e-summary.log
[ "$rc" -eq 0 ]

if [ -x scripts/fuzz-smoke.sh ]; then
    echo "== fuzz smoke"
    scripts/fuzz-smoke.sh
fi

echo "total: $passed passed, $failed failed"
