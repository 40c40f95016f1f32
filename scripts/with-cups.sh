#!/usr/bin/env bash
# Runs a command with a private print server: its own cupsd, configured, spooling and logging in a
# temporary folder and listening only on a socket there, with one PDF queue (cups-pdf) that writes
# each print job as a PDF file into that folder. The command sees
#   CUPS_SERVER                   the server's socket (the print system's clients, Qt among them,
#                                 talk to this server and to no other)
#   QUILLMERE_TEST_PRINTER        the queue's name, also the server's default queue
#   QUILLMERE_TEST_PRINTER_OUTPUT the folder into which the queue writes its jobs
# and the server is stopped and its folder removed when the command ends, however it ends.
#
# cups-pdf reads its settings from one fixed file of the system's print configuration. So that it
# writes into the temporary folder and the system's file stays as it is, the server runs in a
# mount namespace of its own in which a private folder stands in for the system's configuration
# folder. That needs root (cups-pdf runs only as root too). Without it, or without CUPS, the
# command runs without the variables and the tests that need the print server skip and say why;
# in CI (CI set) or with QUILLMERE_REQUIRE_CUPS=1 missing packages or root are an error instead,
# while a machine that allows no mount namespace still only skips them.
#
# Usage: scripts/with-cups.sh COMMAND [ARGUMENT...]
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "Usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

queue=QuillmerePDF
cupsd=/usr/sbin/cupsd
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd

# Runs the command without a print server, or fails when one is required.
without_server() {
    echo "with-cups.sh: no private print server: $1" >&2
    shift
    if [ -n "${QUILLMERE_REQUIRE_CUPS:-}" ] || [ -n "${CI:-}" ]; then
        exit 1
    fi
    exec "$@"
}

# Runs the command without a print server where the machine cannot give one (a container without
# mount namespaces), even in CI: the tests that need it then skip and say why.
without_server_here() {
    echo "with-cups.sh: no private print server on this machine: $1" >&2
    echo "with-cups.sh: the tests that print through CUPS will be skipped" >&2
    export QUILLMERE_PRINT_SERVER_UNAVAILABLE="$1"
    shift
    exec "$@"
}

missing=""
for file in "$cupsd" "$backend" "$ppd" /usr/sbin/lpadmin /usr/sbin/cupsenable; do
    [ -e "$file" ] || missing="$missing $file"
done
if [ -n "$missing" ]; then
    without_server "missing$missing (Debian packages cups and printer-driver-cups-pdf)" "$@"
fi
if [ "$(id -u)" -ne 0 ]; then
    without_server "cups-pdf prints only for a server run by root" "$@"
fi
if ! unshare --mount --propagation private true 2>/dev/null; then
    without_server_here "no private mount namespace for the server (unshare --mount failed)" "$@"
fi

# In /tmp whatever TMPDIR says: the server runs its filters as the user lp, which must reach the
# spool below this folder through every folder above it.
folder="$(mktemp -d /tmp/quillmere-cups.XXXXXX)"
server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$folder"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

chmod 755 "$folder"
mkdir -p "$folder"/{conf,etc,spool/tmp,cache,state,log,output}
socket="$folder/cups.sock"

cat >"$folder/conf/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType Basic
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
cat >"$folder/conf/cups-files.conf" <<EOF
ServerRoot $folder/conf
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
ServerKeychain $folder/conf/ssl
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
Printcap $folder/state/printcap
EOF
# cups-pdf's settings, in the folder that stands in for the system's configuration folder.
cat >"$folder/etc/cups-pdf.conf" <<EOF
Out $folder/output
AnonDirName $folder/output
Spool $folder/spool/cups-pdf
Label 2
Grp root
Log $folder/log
LogType 1
EOF

# setpriv stops the server should this script be killed before it can stop it.
unshare --mount --propagation private sh -c \
    'mount --bind "$1/etc" /etc/cups &&
     exec setpriv --pdeathsig TERM "$2" -f -c "$1/conf/cupsd.conf" -s "$1/conf/cups-files.conf"' \
    sh "$folder" "$cupsd" &
server_pid=$!

export CUPS_SERVER="$socket"
for _ in $(seq 200); do
    # lpstat -r succeeds whether or not the scheduler runs; its words tell.
    if [ -S "$socket" ] && [ "$(LC_ALL=C lpstat -r 2>/dev/null)" = "scheduler is running" ]; then
        break
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$folder/log/error_log" >&2 2>/dev/null || true
        echo "with-cups.sh: the print server did not start" >&2
        exit 1
    fi
    sleep 0.05
done

# An administration request that comes while the server is still saving the one before can find
# the connection closed: each is tried three times.
admin() {
    for _ in 1 2 3; do
        if lpadmin "$@" 2>"$folder/lpadmin.err"; then
            grep -v 'drivers are deprecated' "$folder/lpadmin.err" >&2 || true
            return 0
        fi
        sleep 0.2
    done
    cat "$folder/lpadmin.err" >&2
    return 1
}
# The queue turns the PDF documents it gets into PostScript for cups-pdf with poppler's Cairo
# renderer: the other renderers lose the text's characters, which the tests read back.
admin -p "$queue" -E -v cups-pdf:/ -P "$ppd" -o pdftops-renderer-default=pdftocairo
admin -d "$queue"

export QUILLMERE_TEST_PRINTER="$queue"
export QUILLMERE_TEST_PRINTER_OUTPUT="$folder/output"
status=0
"$@" || status=$?
exit "$status"
