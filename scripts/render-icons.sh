#!/usr/bin/env bash
# Renders data/icons/org.quillmere.Quillmere.svg into the PNG sizes under data/icons/hicolor/,
# which are committed, so that building and packaging need no SVG renderer. Run it after changing
# the SVG. Needs Qt's SVG module (Debian package qt6-svg-dev), which nothing else needs.
set -euo pipefail
cd "$(dirname "$0")/.."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake -S scripts/icon-renderer -B "$work" -G Ninja >/dev/null
cmake --build "$work" >/dev/null
QT_QPA_PLATFORM=offscreen "$work/icon_renderer" data/icons/org.quillmere.Quillmere.svg \
    data/icons/hicolor 16 24 32 48 64 128 256
