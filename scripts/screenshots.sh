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

# The catalogue's columns, each with a locale that chooses it (the toolkit's buttons follow
# the locale; the traditional-Chinese column is reached only by naming it).
columns=(de_DE en_US es_ES fr_FR it_IT ja_JP nl_NL ru_RU zh_CN zh_TW)
# scenario name, then its options
scenarios=(
    "setup:"
    "stored-wifi:--stored-wifi"
    "firmware:--firmware-update"
    "hidden:--hidden-network"
    "unplugged:--unplug-at scan"
    "factory:--mfg"
)

export QT_QPA_PLATFORM=offscreen
failed=0
for column in "${columns[@]}"; do
    for entry in "${scenarios[@]}"; do
        name=${entry%%:*}
        read -r -a opts <<<"${entry#*:}"
        dir="$out/$column/$name"
        rm -rf "$dir"
        mkdir -p "$dir"
        if ! "$sim" --language "$column" --catalogue-column "$column" --screenshots "$dir" \
            "${opts[@]}" >"$dir/walk.log" 2>&1; then
            echo "$column/$name: the walk did not finish (see $dir/walk.log)" >&2
            failed=$((failed + 1))
        fi
        echo "$column/$name: $(find "$dir" -name '*.png' | wc -l) pictures"
    done
done
echo "pictures in $out/"
[ "$failed" -eq 0 ]
