#!/usr/bin/env bash
# Times `quillmere generate` writing COUNT two-page contracts as PDF files (default 200) with one
# worker (--jobs 1) and with one worker per core, against a bare loop that writes the same number
# of two-page PDF files with QPdfWriter on one core. Each of the three is run RUNS times (default
# 3), one after the other in each round; the report gives every round and the medians: contracts
# per second, the speed-up of all workers over one, the one-worker rate against the bare loop, and
# the peak memory of each generate run.
# Builds a release tree in build-release/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-200}"
runs="${2:-3}"

scripts/install-deps.sh
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target quillmere pdf_bench_fixture >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
fixture=build-release/tests/bench/pdf_bench_fixture
cores=$(nproc)

"$fixture" setup "$work/store" "$count"

# generate JOBS: prints "seconds peak-kB" of one run into a fresh folder.
generate() {
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/peak" build-release/src/quillmere generate \
        --store "$work/store/bench.dkt" --type Bench --answers 1 --jobs "$1" \
        --pdf "$work/out" >/dev/null
    end=$(date +%s.%N)
    local files
    files=$(ls "$work"/out/*.pdf | wc -l)
    [ "$files" -eq "$count" ] || { echo "generate wrote $files files, not $count" >&2; exit 1; }
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') $(cat "$work/peak")"
}

pages=""
: >"$work/rounds"
for round in $(seq 1 "$runs"); do
    read -r one onePeak < <(generate 1)
    [ -n "$pages" ] || pages=$(pdfinfo "$(ls "$work"/out/*.pdf | head -n 1)" | awk '/^Pages:/ {print $2}')
    read -r all allPeak < <(generate "$cores")
    rm -rf "$work/baseline"
    bare=$("$fixture" baseline "$work/baseline" "$count")
    echo "$one $onePeak $all $allPeak $bare" >>"$work/rounds"
done

echo "$count contracts of $pages pages, $runs rounds, $cores cores"
awk -v n="$count" -v cores="$cores" '
function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
{
    k++
    one[k] = n / $1; onePeak[k] = $2 / 1024; all[k] = n / $3; allPeak[k] = $4 / 1024; bare[k] = n / $5
    speed[k] = $1 / $3; ratio[k] = 100 * $5 / $1
    printf "round %d: 1 worker %.1f contracts/s, %d workers %.1f contracts/s (%.2fx), bare loop %.1f files/s, 1 worker at %.0f%% of it; peak %.1f / %.1f MB\n",
        k, one[k], cores, all[k], speed[k], bare[k], ratio[k], onePeak[k], allPeak[k]
}
END {
    printf "median: 1 worker %.1f contracts/s, %d workers %.1f contracts/s, speed-up %.2fx, bare loop %.1f files/s, 1 worker at %.0f%% of it, peak memory %.1f MB (1 worker) / %.1f MB (%d workers)\n",
        median(one, k), cores, median(all, k), median(speed, k), median(bare, k), median(ratio, k), median(onePeak, k), median(allPeak, k), cores
}' "$work/rounds"
