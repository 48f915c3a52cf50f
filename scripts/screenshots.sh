#!/usr/bin/env bash
# Writes a picture of every page of the setup and of its main boxes, in all ten languages, into
# a folder: bash scripts/screenshots.sh [DIR] (default: screenshots/). It walks the simulated
# setup (orvalon-wizard-sim) under the offscreen platform, once per scenario that shows other
# pages or boxes. For people to look at, not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-screenshots}

scripts/install-deps.sh # includes the CJK fonts for Japanese and Chinese
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target orvalon-wizard-sim
sim=build/tests/support/wizardsim/orvalon-wizard-sim

# The catalogue's columns, each named by a locale that chooses it. Each walk runs with that
# locale in LANG, as a user's desktop sets it: the texts, the toolkit's buttons and the font
# follow from it alone.
columns=(de_DE en_US es_ES fr_FR it_IT ja_JP nl_NL ru_RU zh_CN zh_TW)
# scenario name, then its options
scenarios=(
    "setup:"
    "stored-wifi:--stored-wifi"
    "firmware:--firmware-update"
    "hidden:--hidden-network"
    "static:--static-address"
    "new-station:--new-station"
    "unplugged:--unplug-at scan"
    "factory:--mfg"
)
# Walks at a time: each mostly waits on its own timers.
jobs=${SCREENSHOT_JOBS:-4}

export QT_QPA_PLATFORM=offscreen
# Each walk has its own runtime folder, so its lock neither waits for a simulated setup open on
# the desktop nor for another walk.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

# One walk: column, scenario name, options. Its result goes to its folder's walk.status.
walk() {
    local column=$1 name=$2 dir="$out/$1/$2" rc=0
    shift 2
    rm -rf "$dir"
    mkdir -p "$dir" "$runtime/$column-$name"
    chmod 700 "$runtime/$column-$name"
    # The variables that would override LANG are left out.
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$column.UTF-8" \
        XDG_RUNTIME_DIR="$runtime/$column-$name" "$sim" --screenshots "$dir" "$@" \
        >"$dir/walk.log" 2>&1 || rc=$?
    echo "$rc" >"$dir/walk.status"
    echo "$column/$name: $(find "$dir" -name '*.png' | wc -l) pictures"
}

for column in "${columns[@]}"; do
    for entry in "${scenarios[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
            wait -n || true
        done
        read -r -a opts <<<"${entry#*:}"
        walk "$column" "${entry%%:*}" "${opts[@]}" &
    done
done
wait

failed=0
for column in "${columns[@]}"; do
    for entry in "${scenarios[@]}"; do
        dir="$out/$column/${entry%%:*}"
        if [ "$(cat "$dir/walk.status" 2>/dev/null)" != 0 ]; then
            echo "$column/${entry%%:*}: the walk did not finish (see $dir/walk.log)" >&2
            failed=$((failed + 1))
        fi
        rm -f "$dir/walk.status"
    done
done
echo "pictures in $out/"
[ "$failed" -eq 0 ]
