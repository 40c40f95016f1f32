#!/usr/bin/env bash
# Installs what is missing, makes a release build of the program alone (no tests) in
# build-package/ (or $PACKAGE_BUILD_DIR) and packs it into a Debian package there, whose path it
# prints last. Install that with: sudo apt install ./build-package/quillmere_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build="${PACKAGE_BUILD_DIR:-build-package}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}"
cmake --build "$build" --parallel
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb
