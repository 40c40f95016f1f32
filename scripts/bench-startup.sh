#!/usr/bin/env bash
# Times `quillmere --demo` from start to a shown main window: the program is started RUNS times
# (default 7) with the hidden flag --quit-when-shown, which ends it once the main window has been
# shown, and the median, fastest and slowest wall times and the median processor time are
# reported. The sample store is made by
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
# Wall time and processor time (user + system) of each run; the processor time hardly depends on
# what else the machine is doing, the wall time does.
for run in $(seq 1 "$runs"); do
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$program" --demo --quit-when-shown
    cat "$work/time"
done | awk -v runs="$runs" -v platform="$QT_QPA_PLATFORM" '
function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
{ k++; wall[k] = $1 * 1000; cpu[k] = ($2 + $3) * 1000 }
END {
    w = median(wall, k); c = median(cpu, k)
    printf "start-up to a shown main window (%s), %d runs: median %d ms wall (fastest %d, slowest %d), median %d ms processor time\n",
        platform, runs, w, wall[1], wall[k], c
}'
