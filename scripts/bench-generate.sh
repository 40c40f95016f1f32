#!/usr/bin/env bash
# Times `quillmere generate` writing COUNT two-page contracts as PDF files (default 200) with one
# worker (--jobs 1) and with one worker per core, against two ceilings: the bare loops of
# tests/bench/pdf_bench_fixture, which write the same contracts (the drawing the program's layout
# makes, recorded once at set-up: same fonts, sizes, margins, lines and pages) straight through
# QPdfWriter and QPainter on one core, once plainly and once keeping each file whole as the
# program does (written without a name, synced to the disk with the files of its batch, named,
# folder synced). Every run is timed
# as a whole process, start-up included. The four run one after the other in each of RUNS rounds
# (default 5), so the ratios are taken within a round, at the same load; the report gives every
# round, the medians and the load average before and after.
# Where a word processor is installed (LibreOffice's `soffice`, Debian package
# libreoffice-writer-nogui; this script does not install it), each round also times its batch
# conversion of the same contracts, written once as OpenDocument files by `generate --odt`, to PDF
# files, and the report gives the program's speed against it.
# Builds a release tree in build-release/ first; BUILD_DIR=<tree> uses a tree already built
# (the targets quillmere and pdf_bench_fixture) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-200}"
runs="${2:-5}"

command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
if [ -z "${BUILD_DIR:-}" ]; then
    scripts/install-deps.sh
    BUILD_DIR=build-release
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target quillmere pdf_bench_fixture >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
fixture="$BUILD_DIR/tests/bench/pdf_bench_fixture"
program="$BUILD_DIR/src/quillmere"
cores=$(nproc)

"$fixture" setup "$work/store" "$count"

wordProcessor=""
if command -v soffice >/dev/null; then
    wordProcessor=soffice
    "$program" generate --store "$work/store/bench.dkt" --type Bench --answers 1 \
        --odt "$work/odt" >/dev/null
    # The word processor's batch conversion, given the output folder and the files; with a
    # profile of its own, made by a first conversion outside the rounds.
    officeConvert=(soffice "-env:UserInstallation=file://$work/office-profile" --headless
                   --convert-to pdf --outdir)
    "${officeConvert[@]}" "$work/warm-up" "$work"/odt/*.odt >/dev/null 2>&1
fi

# timed OUTPUT-FOLDER COMMAND...: runs the command into a fresh folder, checks that it wrote COUNT
# files and prints "seconds peak-kB".
timed() {
    local out="$1"
    shift
    rm -rf "$out"
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/peak" "$@" >/dev/null
    end=$(date +%s.%N)
    local files
    files=$(find "$out" -maxdepth 1 -name '*.pdf' | wc -l)
    [ "$files" -eq "$count" ] || { echo "$* wrote $files files, not $count" >&2; exit 1; }
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') $(cat "$work/peak")"
}

generate() {
    timed "$work/out" "$program" generate --store "$work/store/bench.dkt" --type Bench \
        --answers 1 --jobs "$1" --pdf "$work/out"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/rounds"
for round in $(seq 1 "$runs"); do
    read -r one onePeak < <(generate 1)
    read -r all allPeak < <(generate "$cores")
    read -r bare _ < <(timed "$work/bare" "$fixture" bare "$work/store" "$work/bare")
    read -r safe _ < <(timed "$work/bare" "$fixture" bare-safe "$work/store" "$work/bare")
    office=0
    if [ -n "$wordProcessor" ]; then
        read -r office _ < <(timed "$work/office" "${officeConvert[@]}" "$work/office" "$work"/odt/*.odt)
    fi
    echo "$one $onePeak $all $allPeak $bare $safe $office" >>"$work/rounds"
done
pages=$(pdfinfo "$(find "$work/out" -name '*.pdf' | head -n 1)" | awk '/^Pages:/ {print $2}')
barePages=$(pdfinfo "$(find "$work/bare" -name '*.pdf' | head -n 1)" | awk '/^Pages:/ {print $2}')
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "$count contracts of $pages pages (bare loops: $barePages), $runs rounds, $cores cores; load average $load_before before, $load_after after"
awk -v n="$count" -v cores="$cores" '
function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
{
    k++
    one[k] = $1; all[k] = $3; bare[k] = $5; safe[k] = $6
    onePeak[k] = $2 / 1024; allPeak[k] = $4 / 1024
    speed[k] = $1 / $3; oneSafe[k] = 100 * $6 / $1; oneBare[k] = 100 * $5 / $1
    allSafe[k] = $6 / $3; allBare[k] = $5 / $3
    office[k] = $7; officeAll[k] = $7 / $3; officeOne[k] = $7 / $1
    printf "round %d: 1 worker %.2f s, %d workers %.2f s, bare loop %.2f s, safe bare loop %.2f s; %d workers %.2fx of 1; 1 worker at %.0f%% of the safe loop, %.0f%% of the bare loop\n",
        k, one[k], cores, all[k], bare[k], safe[k], cores, speed[k], oneSafe[k], oneBare[k]
}
END {
    printf "median seconds for %d contracts: 1 worker %.2f, %d workers %.2f, bare loop %.2f, safe bare loop %.2f\n",
        n, median(one, k), cores, median(all, k), median(bare, k), median(safe, k)
    printf "median contracts per second: 1 worker %.1f, %d workers %.1f, bare loop %.1f, safe bare loop %.1f\n",
        n / median(one, k), cores, n / median(all, k), n / median(bare, k), n / median(safe, k)
    printf "median of the ratios within a round: %d workers over 1: %.2fx; 1 worker against the safe loop: %.0f%%, against the bare loop: %.0f%%; %d workers against the safe loop: %.2fx, against the bare loop: %.2fx\n",
        cores, median(speed, k), median(oneSafe, k), median(oneBare, k), cores, median(allSafe, k), median(allBare, k)
    if (office[1] > 0)
        printf "word processor (soffice --convert-to pdf of the same contracts as .odt files): median %.2f s; %d workers %.1fx as fast, 1 worker %.1fx (medians of the ratios within a round)\n",
            median(office, k), cores, median(officeAll, k), median(officeOne, k)
    else
        print "word processor: not installed (soffice), so not compared"
    printf "peak memory of generate: %.1f MB (1 worker), %.1f MB (%d workers)\n",
        median(onePeak, k), median(allPeak, k), cores
}' "$work/rounds"
