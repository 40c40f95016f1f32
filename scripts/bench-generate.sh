#!/usr/bin/env bash
# Times `quillmere generate` writing COUNT two-page contracts as PDF files (default 200) against a
# bare loop that writes the same number of two-page PDF files with QPdfWriter, and reports the
# contracts per second, the ratio of the two rates and the generate run's peak memory.
# Builds a release tree in build-release/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-200}"

scripts/install-deps.sh
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target quillmere pdf_bench_fixture >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
fixture=build-release/tests/bench/pdf_bench_fixture

"$fixture" setup "$work/store" "$count"
baseline=$("$fixture" baseline "$work/baseline" "$count")

start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$work/peak" build-release/src/quillmere generate \
    --store "$work/store/bench.dkt" --type Bench --answers 1 --pdf "$work/out" >/dev/null
end=$(date +%s.%N)

pages=$(pdfinfo "$(ls "$work"/out/*.pdf | head -n 1)" | awk '/^Pages:/ {print $2}')
files=$(ls "$work"/out/*.pdf | wc -l)
awk -v n="$count" -v files="$files" -v pages="$pages" -v start="$start" -v end="$end" \
    -v base="$baseline" -v peak="$(cat "$work/peak")" 'BEGIN {
    run = end - start
    printf "generate: %d files of %d pages in %.2f s: %.1f contracts/s\n", files, pages, run, n / run
    printf "bare QPdfWriter loop: %.2f s: %.1f files/s\n", base, n / base
    printf "generate runs at %.0f%% of the bare loop rate; peak memory %.1f MB\n", 100 * base / run, peak / 1024
}'
