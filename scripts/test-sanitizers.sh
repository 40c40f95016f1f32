#!/usr/bin/env bash
# Builds Quillmere and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (build-sanitize/, or $SANITIZE_BUILD_DIR) and runs the whole test suite there.
# Any memory error or undefined behaviour a sanitizer sees fails the test it happens in.
# `scripts/test-sanitizers.sh build` only builds, `scripts/test-sanitizers.sh run` only runs the
# suite of a folder built before; without an argument it does both.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${SANITIZE_BUILD_DIR:-build-sanitize}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
# ccache caches sources built with precompiled headers only when told to overlook their macros and
# time stamps.
command -v ccache >/dev/null &&
    launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache")
what="${1:-all}"
if [ "$what" != run ]; then
    # The several-desks test (stress_desks) runs 20 s per engine here rather than 60: the sanitizers
    # look at every operation, and the plain build's run has counted them for the full minute.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_WERROR=ON \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DQUILLMERE_STRESS_SECONDS=20 \
        "${launcher[@]}"
    cmake --build "$build" --parallel
fi
[ "$what" != build ] || exit 0

# Leak reports are left out: Qt's font and plugin caches live until exit by design.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The package test is left out: it checks packaging, which the plain build's run has checked, and
# a package of instrumented code is not one anybody installs.
scripts/run-tests.sh "$build" -j "$(nproc)" -E '^package$'
