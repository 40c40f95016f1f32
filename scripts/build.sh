#!/usr/bin/env bash
# Configures build/ (once) and builds the targets named as arguments, or everything without any.
#
# Warnings are errors when CI is set. Otherwise the folder keeps the setting it was configured
# with, so that the run command after a CI-style test run (or the other way round) does not
# reconfigure and rebuild what did not change.
set -euo pipefail
cd "$(dirname "$0")/.."

configure=(cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "${CI:-}" ]; then
    configure+=(-DQUILLMERE_WERROR=ON)
fi
# A configured folder reconfigures itself when a CMakeLists.txt changes; it is configured here
# only the first time, or when CI must switch warnings to errors.
if [ ! -f build/build.ninja ] || [ -n "${CI:-}" ]; then
    "${configure[@]}"
fi

targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build --parallel "${targets[@]}"
