#!/usr/bin/env bash
# package-test.sh BUILD VERSION APP-ID ICON-SIZES
# Makes the Debian package of the build folder BUILD with cpack, then checks its control fields
# and file list, validates its desktop entry and metainfo with the tools made for them, unpacks it
# into a temporary root with dpkg -x and runs the unpacked program there: --version, then types on
# a store it has just made. Exits 77 (skipped) when a tool is missing, unless CI is set.
set -euo pipefail

build="$1"
version="$2"
app_id="$3"
read -r -a icon_sizes <<< "$4"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    message="missing ${missing[*]} (scripts/install-deps.sh installs them)"
    [ -n "${CI:-}" ] && fail "$message"
    echo "SKIP: $message"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The package is made in the temporary folder, from what the build folder has built.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one .deb, got: ${packages[*]}"
package="${packages[0]}"
echo "made $(basename "$package"), $(stat -c %s "$package") bytes"

# Control fields.
field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = quillmere ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not '$version'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
echo "Depends: $depends"
# The package names alone, one per line, without their versions.
sed -e 's/([^)]*)//g' -e 's/ //g' <<< "$depends" | tr ',|' '\n\n' > "$work/depends"
# The Qt libraries and the C++ runtime come from dpkg-shlibdeps; the rest are named by hand.
for dependency in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6printsupport6 \
    libstdc++6 qt6-qpa-plugins libqt6sql6-sqlite fonts-liberation2; do
    grep -qxF "$dependency" "$work/depends" || fail "Depends lacks $dependency"
done

# File list.
dpkg-deb --contents "$package" | awk '{ print $NF }' | sed 's|^\./|/|' > "$work/files"
expected=(
    /usr/bin/quillmere
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    /usr/share/man/man1/quillmere.1.gz
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in "${icon_sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done

root="$work/root"
dpkg -x "$package" "$root"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
# The validators check each file alone; these are the names that tie them to each other.
grep -qx "Icon=$app_id" "$root/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not name the icon $app_id"
grep -qx "Exec=quillmere" "$root/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not start quillmere"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not name the release $version"
gzip -dc "$root/usr/share/man/man1/quillmere.1.gz" | grep -q '^\.TH QUILLMERE 1 ' ||
    fail "the man page does not start as a section 1 page"
for size in "${icon_sizes[@]}"; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" |
        grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not that size"
done

# The unpacked program, with the system's Qt and fonts only: no display and no platform chosen,
# settings and data in the temporary folder.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH \
        XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
        "$root/usr/bin/quillmere" "$@"
}
mkdir -m 700 "$work/runtime"
[ "$(run --version)" = "Quillmere $version" ] || fail "--version says '$(run --version)'"
run new-store "$work/office.dkt" > "$work/new-store.out" || fail "new-store failed"
[ "$(cat "$work/new-store.out")" = "$work/office.dkt" ] || fail "new-store printed something else"
types="$(run types --store "$work/office.dkt")" || fail "types failed on the new store"
[ -z "$types" ] || fail "a new store lists contract types: $types"
echo "the unpacked program runs; the package is complete"
