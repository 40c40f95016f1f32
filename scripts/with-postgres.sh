#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server of its own: the server's files live in a new
# temporary folder, it listens only on a Unix socket in that folder (no TCP port), and the command
# finds it through QUILLMERE_TEST_POSTGRES (the socket folder). The server is stopped and its
# folder removed afterwards, also when the command fails or the script is interrupted.
#
#     scripts/with-postgres.sh ctest --test-dir build -R _postgres
#
# The server refuses to run as root, so under root it runs as the `postgres` system user; the
# role of the user who runs this script is its superuser, reached without a password over the
# socket (trust), so that nothing but this user on this machine can connect at all.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server is not installed (Debian package postgresql)." >&2
    exit 1
fi

role="$(id -un)"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    run_as=(runuser -u postgres --)
fi

folder="$(mktemp -d /tmp/quillmere-pg.XXXXXX)"
chmod 0755 "$folder"
mkdir "$folder/data" "$folder/socket" "$folder/log"
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder/data" "$folder/socket" "$folder/log"
fi
chmod 0700 "$folder/data"
chmod 0777 "$folder/socket"

stop() {
    "${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT
trap 'exit 130' INT TERM

"${run_as[@]}" "$bin/initdb" -D "$folder/data" -U "$role" --auth=trust -E UTF8 \
    --locale=C.UTF-8 >"$folder/log/initdb.log" 2>&1 || {
    cat "$folder/log/initdb.log" >&2
    exit 1
}
# No TCP at all; the socket folder is the only way in. fsync off: the data is thrown away.
"${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log/server.log" -w -s \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder/socket' -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" start || {
    cat "$folder/log/server.log" >&2
    exit 1
}

export QUILLMERE_TEST_POSTGRES="$folder/socket"
status=0
"$@" || status=$?
exit "$status"
