#!/usr/bin/env bash
# Installs the Debian packages Quillmere needs to build, run and test. Does nothing when they are
# all there already. Run as root, or as a user who may use sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build         # compiler and build
    qt6-base-dev                  # Qt Widgets, Sql, PrintSupport, Test
    qt6-qpa-plugins               # platform plugins for the desktop and for offscreen tests
    libqt6sql6-sqlite             # the store's SQLite driver
    libqt6sql6-psql               # the PostgreSQL driver, for a store shared on a server
    libpq-dev                     # libpq's parser, which reads a server's address as it connects
    postgresql                    # a throwaway server of the tests' own (scripts/with-postgres.sh)
    fonts-liberation2             # "Arial" with Arial's metrics, so pages break as designed
    poppler-utils                 # pdftotext, with which tests read generated contracts back
    unzip                         # with which tests read OpenDocument contracts back
    time                          # peak memory in scripts/bench-generate.sh
    dpkg-dev file                 # dpkg-shlibdeps, with which cpack finds the package's libraries
    desktop-file-utils appstream  # validators of the desktop entry and metainfo in the package test
    libcups2-dev                  # asks CUPS whether a queue is stopped and whether it took a job
    cups                          # the private print server of the tests (scripts/with-cups.sh)
    printer-driver-cups-pdf       # its PDF queue; brings ghostscript, which writes the PDF files
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
