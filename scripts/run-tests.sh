#!/usr/bin/env bash
# Runs the test suite of the build folder $1 (build/ by default) with a private temporary folder
# and a private print server (scripts/with-cups.sh), then fails when a temporary record file was
# left behind in the folder: every run must remove its copy of client records, also when it stops
# early. The store tests run on store files and, under a throwaway PostgreSQL server of their own
# (scripts/with-postgres.sh), once more on the server; where PostgreSQL's server is not installed
# those runs are skipped (and fail in CI).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
shift || true
private_tmp="$(mktemp -d)"
trap 'rm -rf "$private_tmp"' EXIT
server=()
if ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    server=(scripts/with-postgres.sh)
fi
TMPDIR="$private_tmp" "${server[@]}" scripts/with-cups.sh \
    ctest --test-dir "$build" --output-on-failure --timeout 1200 "$@"

left="$(find "$private_tmp" -name 'quillmere-records-*' -print)"
if [ -n "$left" ]; then
    echo "Temporary record files left behind by the tests:" >&2
    echo "$left" >&2
    exit 1
fi
echo "No temporary record file left behind."
