#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not its tests) and starts it. Without arguments it starts on the
# sample child-care centre (--demo); arguments go to the program instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh quillmere
[ $# -gt 0 ] || set -- --demo
exec build/src/quillmere "$@"
