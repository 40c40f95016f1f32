#!/usr/bin/env bash
# Kills a program that saves and deletes saved contracts with SIGKILL at random moments, 100 times
# (or $1 times), and checks after each kill that the store passes the engine's integrity check and
# that every saved contract is whole or absent. Uses the build in build/ (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --target crash_saves
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
build/tests/tools/crash_saves "$folder" "${1:-100}"
