#!/usr/bin/env bash
# Kills a program that saves and deletes saved contracts with SIGKILL at random moments, 100 times
# (or $1 times), and checks after each kill that the store passes the engine's integrity check and
# that every saved contract is whole or absent. Then kills `quillmere generate --pdf` with SIGKILL
# at random moments, 20 times (or $2 times), and checks after each kill that every PDF file in the
# folder is whole and that every path the run printed names a whole file. Uses the build in
# build/ (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --target crash_saves quillmere pdf_bench_fixture
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
build/tests/tools/crash_saves "$folder" "${1:-100}"

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$folder" XDG_CONFIG_HOME="$folder/config"
build/tests/bench/pdf_bench_fixture setup "$folder/pdf" 60
# A PDF file is whole when it ends with its end-of-file marker (the writer's last bytes).
whole() {
    [ -f "$1" ] && tail -c 16 "$1" | grep -q '%%EOF'
}
rounds="${2:-20}"
for round in $(seq 1 "$rounds"); do
    out="$folder/out-$round"
    build/src/quillmere generate --store "$folder/pdf/bench.dkt" --type Bench --answers 1 \
        --jobs $((round % 2 + 1)) --pdf "$out" >"$folder/printed" 2>/dev/null &
    pid=$!
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.1 + 0.6 * r / 32768 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    found=0
    for file in "$out"/*.pdf; do
        [ -e "$file" ] || continue
        whole "$file" || { echo "round $round: $file is not whole" >&2; exit 1; }
        found=$((found + 1))
    done
    printed=0
    while IFS= read -r path; do
        whole "$path" || { echo "round $round: $path was printed but is not whole" >&2; exit 1; }
        printed=$((printed + 1))
    done <"$folder/printed"
    # Files written without a name leave nothing; under a temporary name a later run clears it.
    hidden=$(find "$out" -maxdepth 1 -name '.*' -type f 2>/dev/null | wc -l || true)
    echo "round $round: killed with $found whole files, $printed of them printed, $hidden hidden files left"
done
echo "generate --pdf: $rounds kills, every file whole or absent, every printed path whole"
