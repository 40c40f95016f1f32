#!/usr/bin/env bash
# Times `quillmere --demo` from start to a shown main window against a bare Qt main window shown
# and left the same way (tests/bench/bare_window), on the offscreen platform. The program ends
# through the hidden flag --quit-when-shown once its main window is shown and its first events
# have run; the bare window does the same. The two are started in turn, program then bare window,
# RUNS times (default 11) after one unmeasured run of each (which also makes the sample store, so
# every timed run opens an existing store, as an ordinary start does). Reported: the median,
# fastest and slowest wall time of each, and the median of the ratios of each pair: taking the
# ratio pair by pair keeps it meaningful while the machine's speed drifts.
# Uses the release tree in build-release/ (built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-11}"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target quillmere bare_window >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$work" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
program=build-release/src/quillmere
bare=build-release/tests/bench/bare_window

# Wall time of one run in microseconds, read from the shell's own clock (no process started).
timed() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./}))
}

timed "$program" --demo --quit-when-shown >/dev/null
timed "$bare" >/dev/null
for run in $(seq 1 "$runs"); do
    echo "$(timed "$program" --demo --quit-when-shown) $(timed "$bare")"
done | awk -v runs="$runs" -v platform="$QT_QPA_PLATFORM" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
function sort(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
}
function median(a, k) { sort(a, k); return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
{ k++; program[k] = $1 / 1000; bare[k] = $2 / 1000; ratio[k] = $1 / $2 }
END {
    r = median(ratio, k); p = median(program, k); b = median(bare, k)
    printf "start-up to a shown main window (%s), %d pairs, load average %s before:\n", platform, runs, load
    printf "  quillmere --demo: median %.1f ms wall (fastest %.1f, slowest %.1f)\n", p, program[1], program[k]
    printf "  bare main window: median %.1f ms wall (fastest %.1f, slowest %.1f)\n", b, bare[1], bare[k]
    printf "  ratio quillmere / bare window: median %.2fx (pairs: %.2f-%.2fx)\n", r, ratio[1], ratio[k]
}'
