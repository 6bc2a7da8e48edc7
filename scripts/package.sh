#!/usr/bin/env bash
# Builds the Debian package vardel_<version>_amd64.deb with CPack into build/ and checks it
# with lintian (any error fails). Install it with: sudo apt install ./build/vardel_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
deb="$BUILD_DIR/vardel_${version}_amd64.deb"
rm -f "$deb"
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
lintian --fail-on error "$deb"
echo "Paket: $deb"
