#!/usr/bin/env bash
# Builds Trivalo for Windows with MinGW-w64 and runs its tests under Wine:
#   build-windows/       x86_64: trivalo.exe, zorva_ox952.dll (the simulator), the tests,
#                        run under 64-bit Wine in a private prefix
#   build-windows-i686/  i686, warnings as errors: built, not run (no 32-bit Wine here);
#                        trivalo-stdcall then checks that every export of its
#                        zorva_ox952.dll is __stdcall, and that it tells a cdecl one
#   build-windows-gui/   x86_64 with the window, against the Qt for MinGW-w64 that
#                        tools/qt-mingw.sh builds once into a cache outside the checkout:
#                        the window tests under Wine. Run when that Qt is there; with
#                        --gui it is built first if missing (about 45 minutes, once).
# Other arguments go to ctest (e.g. -R Program). Packages come from Debian: MinGW-w64 for
# both widths, wine64 (never wine32:i386), googletest's sources.
set -euo pipefail
source "$(dirname "$0")/common.sh"

OKNO=auto
if [ "${1:-}" = "--gui" ]; then
    OKNO=yes
    shift
fi

BUILD_WIN=${BUILD_WIN:-$TRIVALO_ROOT/build-windows}
BUILD_WIN32=${BUILD_WIN32:-$TRIVALO_ROOT/build-windows-i686}
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

krok() { printf '\n== %s\n' "$*"; }
cas() { date +%s; }
zacatek=$(cas)

krok "packages"
trivalo_install_packages g++ cmake ninja-build ccache nlohmann-json3-dev googletest \
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64

# Same ccache as the native build, keyed on paths inside the checkout.
export CCACHE_BASEDIR="$TRIVALO_ROOT" CCACHE_NOHASHDIR=1
sestav() {  # sestav DIR TOOLCHAIN [cmake args...]
    local dir=$1 toolchain=$2
    shift 2
    cmake -S "$TRIVALO_ROOT" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TRIVALO_ROOT/cmake/$toolchain" \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTRIVALO_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j2
}

krok "x86_64: build into $BUILD_WIN"
t=$(cas)
sestav "$BUILD_WIN" mingw-x86_64.cmake
echo "x86_64 build: $(( $(cas) - t )) s"

krok "i686: build into $BUILD_WIN32 (warnings as errors, __stdcall driver interface)"
t=$(cas)
# With the window when the Qt for i686 MinGW-w64 is in the cache (tools/qt-mingw.sh --width i686).
if QT_MINGW32=$("$TRIVALO_ROOT/tools/qt-mingw.sh" --width i686 --check 2>/dev/null); then
    sestav "$BUILD_WIN32" mingw-i686.cmake -DCMAKE_PREFIX_PATH="$QT_MINGW32"
    [[ $(i686-w64-mingw32-objdump -p "$BUILD_WIN32/trivalo.exe") == *"(Windows GUI)"* ]] ||
        { echo "the i686 build did not find Qt in $QT_MINGW32: no window" >&2; exit 1; }
    echo "i686 with the window (Qt from $QT_MINGW32)"
else
    QT_MINGW32=
    sestav "$BUILD_WIN32" mingw-i686.cmake -DCMAKE_PREFIX_PATH=
    echo "i686 without the window: no Qt for i686 MinGW-w64 in the cache (tools/qt-mingw.sh --width i686 builds it once, about 15 min on 6 cores)"
fi
echo "i686 build: $(( $(cas) - t )) s"

krok "i686: every export of the driver library is __stdcall"
g++ -std=c++20 -O1 -Wall -Wextra -Werror -I"$TRIVALO_ROOT" "$TRIVALO_ROOT/tools/exporty/main.cpp" \
    "$TRIVALO_ROOT/tools/exporty/ExportyPE.cpp" -o "$BUILD_WIN32/trivalo-stdcall"
"$BUILD_WIN32/trivalo-stdcall" "$BUILD_WIN32/zorva_ox952.dll"
# The check must also see a function that is not: a library with a cdecl OX952_Open.
if "$BUILD_WIN32/trivalo-stdcall" "$BUILD_WIN32/tools/exporty/vzor_cdecl.dll" >"$BUILD_WIN32/vzor_cdecl.txt"; then
    cat "$BUILD_WIN32/vzor_cdecl.txt"
    echo "trivalo-stdcall did not notice the cdecl function" >&2
    exit 1
fi
grep -q "OX952_Open (8 bytes of arguments): NOT stdcall" "$BUILD_WIN32/vzor_cdecl.txt" || {
    cat "$BUILD_WIN32/vzor_cdecl.txt"
    exit 1
}
echo "vzor_cdecl.dll: the cdecl OX952_Open is reported as NOT stdcall"
# And a DLL that has none of the driver's functions (MinGW-w64's own libssp) is no driver library.
cizi=$(i686-w64-mingw32-g++-posix -print-file-name=libssp-0.dll)
if "$BUILD_WIN32/trivalo-stdcall" "$cizi" >"$BUILD_WIN32/cizi_dll.txt" ||
    ! grep -q "none of the driver interface's functions: not a driver library" "$BUILD_WIN32/cizi_dll.txt"; then
    cat "$BUILD_WIN32/cizi_dll.txt"
    echo "trivalo-stdcall took $cizi for a driver library" >&2
    exit 1
fi
echo "libssp-0.dll: reported as no driver library"

krok "Wine: private prefix, persistent wineserver"
export WINEPREFIX="$BUILD_WIN/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
t=$(cas)
# One wineserver for every test: without it each program start brings up its own,
# which makes CTest several times slower and lets a start fail now and then. It is
# started before the prefix is made: a server left by an earlier run (or by wineboot,
# which keeps its server a few seconds to save the registry) would make "-p" fail.
mkdir -p "$WINEPREFIX"
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w 2>/dev/null || true
"$WINESERVER" -p
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
fi
"$WINE64" cmd /c exit >/dev/null 2>&1 || true
echo "prefix ready: $(( $(cas) - t )) s"

krok "x86_64 under Wine: the program on the simulated cards"
"$WINE64" "$BUILD_WIN/trivalo.exe" --version

krok "x86_64 under Wine: an i686 driver library beside the program, and named by --knihovna"
# A 64-bit program cannot load the 32-bit library; it says which version to start.
sirka=$(mktemp -d)
cp "$BUILD_WIN/trivalo.exe" "$BUILD_WIN32/zorva_ox952.dll" "$sirka/"
jina="knihovna zorva_ox952.dll je 32bitová, tento program je 64bitový: spusťte 32bitovou verzi"
"$WINE64" "$sirka/trivalo.exe" list >"$sirka/vedle.txt" 2>&1 || true
"$WINE64" "$BUILD_WIN/trivalo.exe" list --knihovna "$("$WINE64" winepath -w "$sirka/zorva_ox952.dll")" \
    >"$sirka/knihovna.txt" 2>&1 || true
for v in vedle knihovna; do
    grep -qF "Stav: $jina" "$sirka/$v.txt" || { cat "$sirka/$v.txt"; echo "no width message ($v)" >&2; exit 1; }
done
grep -qF "zorva_ox952.dll: $jina" "$sirka/knihovna.txt" || { cat "$sirka/knihovna.txt"; exit 1; }
rm -rf "$sirka"
echo "the i686 library is named as 32-bit, beside the program and by --knihovna"

# Under Wine a test program now and then ends at its start without a line of output (seen
# once in a CI run: 0.01 s, nothing printed, passing on every run after): a failed test is
# run once more, and fails only when it fails twice. The Linux stages run each test once.
OPAKUJ=(--repeat until-pass:2)

krok "x86_64 under Wine: tests"
t=$(cas)
ctest --test-dir "$BUILD_WIN" --output-on-failure -j2 "${OPAKUJ[@]}" "$@"
echo "tests under Wine: $(( $(cas) - t )) s"

krok "x86_64 with the window (Qt for MinGW-w64)"
if [ "$OKNO" = yes ]; then
    QT_MINGW=$("$TRIVALO_ROOT/tools/qt-mingw.sh" | tail -1)
elif ! QT_MINGW=$("$TRIVALO_ROOT/tools/qt-mingw.sh" --check 2>/dev/null); then
    echo "skipped: no Qt for MinGW-w64 in the cache (tools/qt-mingw.sh builds it once, about 45 min)"
    QT_MINGW=
fi
if [ -n "$QT_MINGW" ]; then
    BUILD_GUI=${BUILD_GUI:-$TRIVALO_ROOT/build-windows-gui}
    t=$(cas)
    sestav "$BUILD_GUI" mingw-x86_64.cmake -DCMAKE_PREFIX_PATH="$QT_MINGW"
    echo "build with the window: $(( $(cas) - t )) s"
    # The program finds Qt's DLLs and its platform plugin through WINEPATH, as an
    # installed program finds them beside itself; MinGW's C++ run time is Qt's too.
    gcc_bin=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
    WINEPATH="$("$WINE64" winepath -w "$QT_MINGW/bin" 2>/dev/null);$("$WINE64" winepath -w "$gcc_bin" 2>/dev/null)"
    WINEPATH="$WINEPATH;$("$WINE64" winepath -w /usr/x86_64-w64-mingw32/lib 2>/dev/null)"
    QT_PLUGIN_PATH=$("$WINE64" winepath -w "$QT_MINGW/plugins" 2>/dev/null)
    export WINEPATH QT_PLUGIN_PATH
    # Qt's Czech texts for the dialogs: the host's Qt of the same version has them (the
    # files are the same on every platform), where the Qt for MinGW-w64 looks for them.
    trivalo_install_packages qt6-translations-l10n
    mkdir -p "$QT_MINGW/translations"
    cp -u /usr/share/qt6/translations/qtbase_cs.qm "$QT_MINGW/translations/"
    t=$(cas)
    # A build that did not find that Qt has no window tests: a failure, not a pass.
    if ! ctest --test-dir "$BUILD_GUI" -N -L okno | grep -q "Total Tests: [1-9]"; then
        echo "no window tests in $BUILD_GUI: the build did not find Qt for MinGW-w64 in $QT_MINGW" >&2
        exit 1
    fi
    ctest --test-dir "$BUILD_GUI" --output-on-failure -j2 "${OPAKUJ[@]}" -L okno
    echo "window tests under Wine: $(( $(cas) - t )) s"
    # trivalo.exe is the GUI program, trivalo-cli.exe its console twin for the commands:
    # the recording's tests (Ctrl+C, exit status, output) run with the console one.
    # (objdump's whole output first: grep -q would end the pipe early, a failure under pipefail)
    [[ $(x86_64-w64-mingw32-objdump -p "$BUILD_GUI/trivalo.exe") == *"(Windows GUI)"* ]]
    [[ $(x86_64-w64-mingw32-objdump -p "$BUILD_GUI/trivalo-cli.exe") == *"(Windows CUI)"* ]]
    t=$(cas)
    ctest --test-dir "$BUILD_GUI" --output-on-failure -j2 "${OPAKUJ[@]}" -R '^ProgramZaznam\.'
    echo "trivalo-cli.exe's recording tests under Wine: $(( $(cas) - t )) s"

    krok "the installer of both widths: silent install, list --json, launcher, window, uninstall"
    if [ -n "$QT_MINGW32" ]; then
        t=$(cas)
        stage=$(mktemp -d)
        cmake --install "$BUILD_GUI" --prefix "$stage/x86_64" >/dev/null
        cmake --install "$BUILD_WIN32" --prefix "$stage/i686" >/dev/null
        TRIVALO_NSIS_KOMPRESE=zlib "$TRIVALO_ROOT/tools/instalator.sh" make "$stage/x86_64" "$stage/i686" "$BUILD_GUI/trivalo-start.exe" \
            "$BUILD_GUI/trivalo-setup.exe"
        rm -rf "$stage"
        # Its own prefix and wineserver: the tests' server is stopped first.
        "$WINESERVER" -k 2>/dev/null || true
        (unset WINEPATH QT_PLUGIN_PATH; "$TRIVALO_ROOT/tools/instalator.sh" check "$BUILD_GUI/trivalo-setup.exe" \
            "$BUILD_GUI/okno-pod-wine.png")
        echo "installer: $(( $(cas) - t )) s"
    else
        echo "skipped: no Qt for i686 MinGW-w64 in the cache, and the installer holds both widths"
    fi
fi
echo "tools/test-windows.sh: $(( $(cas) - zacatek )) s in all"
