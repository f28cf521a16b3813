#!/usr/bin/env bash
# Builds the Debian package of Trivalo (build-package/trivalo_VERSION_ARCH.deb) from this
# checkout and checks it with lintian. Installs what it needs with apt-get.
set -euo pipefail
source "$(dirname "$0")/common.sh"
TRIVALO_PACKAGES="$TRIVALO_PACKAGES dpkg-dev lintian file"
trivalo_install_packages
BUILD_DIR="$TRIVALO_ROOT/build-package"
TRIVALO_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTRIVALO_TESTS=OFF ${TRIVALO_CMAKE_ARGS:-}"
trivalo_build
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD_DIR"/trivalo_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"
# Errors fail the build; warnings are shown.
lintian --fail-on error --suppress-tags no-manual-page "$deb"

# The Windows zip, when the Qt for MinGW-w64 of tools/qt-mingw.sh is in its cache.
if ! QT_MINGW=$("$TRIVALO_ROOT/tools/qt-mingw.sh" --check 2>/dev/null); then
    echo "no Windows zip: no Qt for MinGW-w64 in the cache (tools/qt-mingw.sh builds it once, about 45 min)"
    exit 0
fi
trivalo_install_packages g++-mingw-w64-x86-64-posix wine64 unzip
BUILD_DIR="$TRIVALO_ROOT/build-package-windows"
TRIVALO_CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$TRIVALO_ROOT/cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
                    -DTRIVALO_TESTS=OFF -DCMAKE_PREFIX_PATH=$QT_MINGW"
trivalo_build
(cd "$BUILD_DIR" && cpack -G ZIP >/dev/null)
zip="$BUILD_DIR/trivalo-windows-x86_64.zip"
echo "$zip ($(du -k "$zip" | cut -f1) KiB)"

# The zip unpacked into an empty folder runs on its own: its simulator's .cmd under
# Wine, in a private prefix, with no path of this machine's Qt or MinGW to help it.
zkouska=$(mktemp -d)
trap 'WINEPREFIX="$zkouska/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$zkouska"' EXIT
unzip -q "$zip" -d "$zkouska/trivalo"
export WINEPREFIX="$zkouska/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
(cd "$zkouska/trivalo/simulator" && /usr/lib/wine/wine64 cmd /c trivalo-sim.cmd list) | tee "$zkouska/list.txt"
grep -q "Počet konfigurovatelných karet: 6" "$zkouska/list.txt"
