#!/usr/bin/env bash
# Times `quillmere --demo` from start to a shown main window: the program is started RUNS times
# (default 7) with the hidden flag --quit-when-shown, which ends it once the main window has been
# shown, and the median, fastest and slowest wall times are reported. The sample store is made by
# one run beforehand, so every timed run opens an existing store, as an ordinary start does.
# Uses the release tree in build-release/ (built here when missing); the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target quillmere >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$work" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
program=build-release/src/quillmere

"$program" --demo --quit-when-shown
for run in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    "$program" --demo --quit-when-shown
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
done | sort -n | awk -v runs="$runs" -v platform="$QT_QPA_PLATFORM" '
{ t[NR] = $1 }
END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "start-up to a shown main window (%s), %d runs: median %d ms, fastest %d ms, slowest %d ms\n",
        platform, runs, m, t[1], t[NR]
}'
