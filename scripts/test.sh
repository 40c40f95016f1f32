#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its tests and runs every test; then the crash
# test of saved contracts and the whole suite again under the address and undefined-behaviour
# sanitizers. Set QUILLMERE_SKIP_SANITIZERS=1 to leave out the sanitizer build. At the end, also
# when a step fails, it prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

steps=()
step_started=0
step_name=""
started=$SECONDS

begin_step() {
    end_step
    step_name="$1"
    step_started=$SECONDS
}
end_step() {
    if [ -n "$step_name" ]; then
        steps+=("$(printf '%-44s %5d s' "$step_name" $((SECONDS - step_started)))")
        step_name=""
    fi
}
report_steps() {
    local status=$?
    end_step
    echo
    echo "Time of each step:"
    printf '  %s\n' "${steps[@]}"
    printf '  %-44s %5d s\n' "total" $((SECONDS - started))
    [ "$status" -eq 0 ] || echo "  (stopped by a failure)"
}
trap report_steps EXIT

begin_step "install what is missing"
scripts/install-deps.sh
begin_step "build (program and tests)"
scripts/build.sh
begin_step "tests"
scripts/run-tests.sh build -j "$(nproc)"
begin_step "crash test of saved contracts"
scripts/crash-test.sh
if [ -z "${QUILLMERE_SKIP_SANITIZERS:-}" ]; then
    begin_step "sanitizer build"
    SANITIZE_BUILD_DIR=build-sanitize scripts/test-sanitizers.sh build
    begin_step "tests under the sanitizers"
    SANITIZE_BUILD_DIR=build-sanitize scripts/test-sanitizers.sh run
fi
