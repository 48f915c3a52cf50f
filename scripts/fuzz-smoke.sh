#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of executions from
# its seed corpus. New inputs go to a scratch folder, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-20000}

command -v clang >/dev/null || { echo "fuzz smoke: clang not installed"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVALON_FUZZ=ON -DORVALON_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j "$(nproc)"
ctest --test-dir build-fuzz --output-on-failure -L fuzz --no-tests=ignore

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for src in tests/fuzz/fuzz_*.c tests/fuzz/fuzz_*.cpp; do
    [ -e "$src" ] || continue
    name=$(basename "${src%.*}")
    what=${name#fuzz_}
    bin=build-fuzz/tests/fuzz/$name
    mkdir -p "$scratch/$what" "$scratch/$what-crash"
    echo "fuzz smoke: $name, $runs runs"
    # A crashing input is written to the scratch folder too (libFuzzer's default is the
    # current directory, the checkout); the log names it.
    "$bin" -runs="$runs" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/$what-crash/" "$scratch/$what" "tests/fuzz/$what" \
        2>&1 | tail -n 12
done
