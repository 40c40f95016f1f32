#!/usr/bin/env bash
# Configures and builds Quillmere into build/. Warnings are errors when CI is set.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_WERROR="$werror"
cmake --build build --parallel
