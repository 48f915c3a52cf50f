#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal build and one
# under AddressSanitizer with UndefinedBehaviorSanitizer. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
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
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$log" || rc=$?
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

if [ -x scripts/fuzz-smoke.sh ]; then
    echo "== fuzz smoke"
    scripts/fuzz-smoke.sh
fi

echo "total: $passed passed, $failed failed"
