#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its tests and runs every test; then the crash
# test of saved contracts and the whole suite again under the address and undefined-behaviour
# sanitizers. Set QUILLMERE_SKIP_SANITIZERS=1 to leave out the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
scripts/run-tests.sh build
scripts/crash-test.sh
if [ -z "${QUILLMERE_SKIP_SANITIZERS:-}" ]; then
    SANITIZE_BUILD_DIR=build-sanitize scripts/test-sanitizers.sh
fi
