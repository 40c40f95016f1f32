#!/usr/bin/env bash
# Measures what the README's second performance table reports about `quillmere generate`, with the
# program in build/ (or $QUILLMERE): the wall time of 2,000 records that share one blank
# identification (each named by its record number), the wall time of one record whose
# identification is 1 MiB long, and the peak memory of one record (`--records 1`) of a 200 MB
# export file. Each figure is the median of three runs. Arguments pick some of them: names, long,
# memory (default: all three).
set -euo pipefail
cd "$(dirname "$0")/.."
quillmere="${QUILLMERE:-build/src/quillmere}"
fixture="${FIXTURE:-build/tests/bench/pdf_bench_fixture}"
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
command -v sqlite3 >/dev/null || { echo "needs sqlite3 (Debian package sqlite3)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

[ $# -gt 0 ] || set -- names long memory
picked=" $* "

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Runs generate three times into fresh folders; prints "seconds peak-KiB" per run.
runs() {
    for run in 1 2 3; do
        rm -rf "$work/out"
        /usr/bin/time -f "%e %M" -o "$work/measure" "$quillmere" generate \
            --store "$work/store/bench.dkt" --type Bench --answers 1 --pdf "$work/out" "$@" >/dev/null
        cat "$work/measure"
    done
}

"$fixture" setup "$work/store" 2000 >/dev/null
if [[ $picked == *" names "* ]]; then
    sqlite3 "$work/store/bench.dkt" "UPDATE Userinfo SET Identifier = ' '"
    runs > "$work/names"
    echo "2,000 records without identification: $(cut -d' ' -f1 "$work/names" | median) s"
fi

if [[ $picked == *" long "* ]]; then
    awk 'BEGIN { s = "x"; while (length(s) < 1048576) s = s s; printf "%s,", s }' > "$work/long.mrg"
    head -n 1 "$work/store/families.mrg" >> "$work/long.mrg"
    sqlite3 "$work/store/bench.dkt" "UPDATE Userinfo SET Identifier = '<<F1>>'"
    runs --export "$work/long.mrg" > "$work/long"
    echo "one record with a 1 MiB identification: $(cut -d' ' -f1 "$work/long" | median) s"
fi

if [[ $picked == *" memory "* ]]; then
    bytes=$(wc -c < "$work/store/families.mrg")
    copies=$(( 200 * 1000 * 1000 / bytes + 1 ))
    for ((i = 0; i < copies; i++)); do cat "$work/store/families.mrg"; done > "$work/large.mrg"
    runs --export "$work/large.mrg" --records 1 > "$work/large"
    echo "--records 1 of a $(( $(wc -c < "$work/large.mrg") / 1000000 )) MB export file:" \
        "$(cut -d' ' -f1 "$work/large" | median) s, peak memory" \
        "$(( $(cut -d' ' -f2 "$work/large" | median) / 1024 )) MiB"
fi
