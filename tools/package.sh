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

# Windows, both widths with the window, when the Qt for MinGW-w64 of each width is in its
# cache (tools/qt-mingw.sh [--width i686]): for each width a portable zip with one top
# folder, and of the two the installer (tools/instalator.sh), which is then checked under
# Wine. Every .exe and .dll stripped.
trivalo_install_packages g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 unzip nsis
VERZE=$(sed -n 's/^project(Trivalo VERSION \([0-9.]*\).*/\1/p' "$TRIVALO_ROOT/CMakeLists.txt")
VYSTUP="$TRIVALO_ROOT/build-package-windows"
mkdir -p "$VYSTUP"
declare -A STAGE
for SIRKA in x86_64 i686; do
    if ! QT_MINGW=$("$TRIVALO_ROOT/tools/qt-mingw.sh" --width "$SIRKA" --check 2>/dev/null); then
        echo "no Windows $SIRKA package: no Qt for $SIRKA MinGW-w64 in the cache (tools/qt-mingw.sh --width $SIRKA builds it once, 15 to 45 min)"
        continue
    fi
    BUILD_DIR="$VYSTUP/build-$SIRKA"
    # Warnings are not errors here: Release's -O3 makes MinGW-w64's GCC 12 warn falsely
    # (-Wrestrict inside std::string); tools/test-windows.sh builds the same sources with
    # warnings as errors.
    TRIVALO_CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$TRIVALO_ROOT/cmake/mingw-$SIRKA.cmake -DCMAKE_BUILD_TYPE=Release
                        -DTRIVALO_TESTS=OFF -DTRIVALO_WERROR=OFF -DCMAKE_PREFIX_PATH=$QT_MINGW"
    trivalo_build
    rm -rf "$VYSTUP/stage-$SIRKA"
    cmake --install "$BUILD_DIR" --prefix "$VYSTUP/stage-$SIRKA/trivalo-$VERZE-windows-$SIRKA" >/dev/null
    find "$VYSTUP/stage-$SIRKA" \( -name '*.exe' -o -name '*.dll' \) -exec "$SIRKA-w64-mingw32-strip" {} +
    zip="$VYSTUP/trivalo-$VERZE-windows-$SIRKA.zip"
    rm -f "$zip"
    (cd "$VYSTUP/stage-$SIRKA" && cmake -E tar cf "$zip" --format=zip "trivalo-$VERZE-windows-$SIRKA")
    echo "$zip ($(du -k "$zip" | cut -f1) KiB)"
    STAGE[$SIRKA]="$VYSTUP/stage-$SIRKA/trivalo-$VERZE-windows-$SIRKA"
done
[ -n "${STAGE[x86_64]:-}" ] || exit 0

# The x86_64 zip unpacked into an empty folder runs on its own: its simulator's .cmd under
# Wine, in a private prefix, with no path of this machine's Qt or MinGW to help it.
zkouska=$(mktemp -d)
trap 'WINEPREFIX="$zkouska/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$zkouska"' EXIT
unzip -q "$VYSTUP/trivalo-$VERZE-windows-x86_64.zip" -d "$zkouska"
[ "$(ls "$zkouska")" = "trivalo-$VERZE-windows-x86_64" ] || { ls "$zkouska"; echo "the zip has more than one top folder" >&2; exit 1; }
(
    export WINEPREFIX="$zkouska/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    cd "$zkouska/trivalo-$VERZE-windows-x86_64/simulator"
    /usr/lib/wine/wine64 cmd /c trivalo-sim.cmd list | tee "$zkouska/list.txt"
    grep -q "Počet konfigurovatelných karet: 6" "$zkouska/list.txt"
)

# The i686 package by content: the programs 32-bit and with the window, its driver
# library's exports __stdcall (trivalo-stdcall of the native build).
if [ -n "${STAGE[i686]:-}" ]; then
    i=${STAGE[i686]}
    for f in trivalo.exe trivalo-cli.exe qt6widgets.dll platforms/qwindows.dll simulator/zorva_ox952.dll \
             simulator/trivalo-sim-image.exe trivalo-stdcall.exe doc/navod.html licence/LGPL-3.txt; do
        [ -f "$i/$f" ] || { echo "i686 package: no $f" >&2; exit 1; }
    done
    [[ $(file "$i/trivalo.exe") == *"PE32 executable (GUI) Intel 80386"* ]] || { file "$i/trivalo.exe"; exit 1; }
    [[ $(file "$i/trivalo-cli.exe") == *"PE32 executable (console) Intel 80386"* ]] || { file "$i/trivalo-cli.exe"; exit 1; }
    g++ -std=c++20 -O1 -I"$TRIVALO_ROOT" "$TRIVALO_ROOT/tools/exporty/main.cpp" "$TRIVALO_ROOT/tools/exporty/ExportyPE.cpp" \
        -o "$VYSTUP/trivalo-stdcall"
    "$VYSTUP/trivalo-stdcall" "$i/simulator/zorva_ox952.dll" >/dev/null
    echo "i686 package: 32-bit window and console programs, the driver library's exports __stdcall"

    instalator="$VYSTUP/trivalo-$VERZE-setup.exe"
    "$TRIVALO_ROOT/tools/instalator.sh" make "${STAGE[x86_64]}" "$i" "$VYSTUP/build-x86_64/trivalo-start.exe" "$instalator"
    "$TRIVALO_ROOT/tools/instalator.sh" check "$instalator" "$VYSTUP/okno-pod-wine.png"
else
    echo "no installer: it holds both widths, and the i686 one is not there"
fi
