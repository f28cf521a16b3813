#!/usr/bin/env bash
# Qt for the Windows build of the window: Debian has no Qt for MinGW-w64, so this builds
# the Qt modules the program uses (qtbase: Core, Gui, Widgets, Test and the Windows
# platform plugin) from Debian's own source package of the host's Qt version, with
# MinGW-w64, once, into a cache outside the checkout:
#
#   ${XDG_CACHE_HOME:-~/.cache}/trivalo/qt-mingw/<version>-<target>-<options key>/
#
# A later run finds it there and only prints its folder (the last line of the output),
# which tools/test-windows.sh --gui and tools/package.sh take as CMAKE_PREFIX_PATH.
#
#   tools/qt-mingw.sh [--width x86_64|i686] [--check]
#       --width: the Windows width to build for (default x86_64, or TRIVALO_WIDTH)
#       --check: print the folder if built, else exit 1
#   TRIVALO_QT_JOBS: parallel compile jobs (default 2)
#
# The source comes through apt from the machine's own package sources: their `deb`
# entries are copied as `deb-src` into a private list (no mirror is named here, and the
# machine's apt configuration is not changed). The first build takes about 45 minutes
# on two cores and 1.5 GB of disk while it runs; about 80 MB stay.
set -euo pipefail
source "$(dirname "$0")/common.sh"

SIRKA=${TRIVALO_WIDTH:-x86_64}
KONTROLA=
while [ $# -gt 0 ]; do
    case "$1" in
        --width) SIRKA=$2; shift 2 ;;
        --width=*) SIRKA=${1#--width=}; shift ;;
        --check) KONTROLA=1; shift ;;
        *) echo "qt-mingw: unknown argument $1" >&2; exit 2 ;;
    esac
done
case "$SIRKA" in
    x86_64) BALIK_GXX=g++-mingw-w64-x86-64-posix ;;
    i686) BALIK_GXX=g++-mingw-w64-i686-posix ;;
    *) echo "qt-mingw: width is x86_64 or i686, not $SIRKA" >&2; exit 2 ;;
esac
CIL=$SIRKA-w64-mingw32
JOBY=${TRIVALO_QT_JOBS:-2}
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/trivalo
VERZE=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$VERZE" ]; then
    trivalo_install_packages qt6-base-dev
    VERZE=$(dpkg-query -W -f='${Version}' qt6-base-dev)
fi
QTVERZE=${VERZE%%+*}
QTVERZE=${QTVERZE%%-*}

# What is built, and with which switches: any change here gives another cache folder.
VOLBY=(-release -shared -nomake examples -nomake tests
       -no-opengl -no-feature-vulkan -no-dbus -no-feature-network -no-feature-sql
       -no-feature-tabletevent -no-feature-printsupport -no-feature-concurrent
       -no-feature-xml -no-feature-testlib_selfcover
       -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
       -no-feature-icu)
KLIC=$(printf '%s\n' "$VERZE" "$CIL" "${VOLBY[@]}" | sha256sum | cut -c1-12)
CIL_SLOZKA="$CACHE/qt-mingw/$QTVERZE-$CIL-$KLIC"

if [ -f "$CIL_SLOZKA/.hotovo" ]; then
    echo "$CIL_SLOZKA"
    exit 0
fi
if [ -n "$KONTROLA" ]; then
    echo "qt-mingw: no Qt for MinGW-w64 in $CIL_SLOZKA (tools/qt-mingw.sh builds it)" >&2
    exit 1
fi

echo "qt-mingw: building Qt $QTVERZE for $CIL into $CIL_SLOZKA"
echo "qt-mingw: the first build takes about 45 minutes on two cores (later runs reuse it)"
trivalo_install_packages dpkg-dev cmake ninja-build "$BALIK_GXX" qt6-base-dev \
    qt6-base-dev-tools xz-utils

# The source package, through a private apt state with deb-src copies of the machine's
# own deb entries (one-line .list files and deb822 .sources files).
APT="$CACHE/apt"
mkdir -p "$APT/parts" "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/src"
rm -f "$APT/parts/"*
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:([[:space:]]+)deb([[:space:]]*)$/Types:\1deb-src\2/' "$f" >"$APT/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    { grep -E '^[[:space:]]*deb[[:space:]]' "$f" || true; } | sed -E 's/^([[:space:]]*)deb /\1deb-src /' \
        >"$APT/parts/$(basename "$f" .list)-src.list"
done
APT_VOLBY=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT/parts"
           -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o APT::Sandbox::User=root)
ZDROJ="$APT/src/qt6-base_$VERZE.dsc"
if [ ! -f "$ZDROJ" ]; then
    apt-get "${APT_VOLBY[@]}" -qq update
    (cd "$APT/src" && apt-get "${APT_VOLBY[@]}" -qq source --download-only "qt6-base=$VERZE")
fi
ORIG=$(ls "$APT/src"/qt6-base_"${VERZE%-*}".orig.tar.xz)

# A build that was stopped goes on where it stopped: the work folder is kept until the
# build is installed.
PRACE="$CACHE/qt-mingw/prace-$KLIC"
sestav_a_instaluj() {
    local zacatek
    zacatek=$(date +%s)
    cd /
    cmake --build "$PRACE/build" -j"$JOBY"
    cmake --install "$PRACE/build" >/dev/null
    touch "$CIL_SLOZKA/.hotovo"
    rm -rf "$PRACE"
    echo "qt-mingw: built in $(( ($(date +%s) - zacatek) / 60 )) min"
    echo "$CIL_SLOZKA"
}
if [ -f "$PRACE/build/build.ninja" ]; then
    echo "qt-mingw: going on with the build in $PRACE"
    sestav_a_instaluj
    exit 0
fi
rm -rf "$PRACE"
mkdir -p "$PRACE"
tar -xf "$ORIG" -C "$PRACE"
QTBASE=$(ls -d "$PRACE"/qtbase-everywhere-src-*)

# The Windows platform plugin picks its GL context header by the dynamicgl feature
# without asking whether OpenGL is there at all; with OpenGL off that feature is
# not defined and the check does not compile.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(opengl) \&\& QT_CONFIG(dynamicgl)/' \
    "$QTBASE/src/plugins/platforms/windows/qwindowswindow.cpp"

mkdir -p "$PRACE/build"
cd "$PRACE/build"
"$QTBASE/configure" -prefix "$CIL_SLOZKA" -xplatform win32-g++ \
    -device-option "CROSS_COMPILE=$CIL-" -qt-host-path /usr "${VOLBY[@]}" \
    -- -G Ninja -DCMAKE_C_COMPILER="$CIL-gcc-posix" -DCMAKE_CXX_COMPILER="$CIL-g++-posix" \
    -DCMAKE_RC_COMPILER="$CIL-windres" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$SIRKA \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$PRACE/configure.log" 2>&1 ||
    { tail -40 "$PRACE/configure.log"; exit 1; }
sestav_a_instaluj
