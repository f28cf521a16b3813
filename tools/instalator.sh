#!/usr/bin/env bash
# The Windows installer of both widths, and its check under Wine.
#
#   tools/instalator.sh make X86_64_DIR I686_DIR TRIVALO-START.EXE OUT.exe
#       X86_64_DIR, I686_DIR: what `cmake --install` of the two Windows builds with the
#       window put there (packaging/Windows.cmake); every .exe and .dll is stripped, the
#       two are put under x64\ and x86\ beside the launcher, with doc\ and licence\ once,
#       and Debian's makensis makes OUT.exe of packaging/windows/trivalo.nsi
#       (TRIVALO_NSIS_KOMPRESE=zlib packs faster and larger than the default solid lzma).
#   tools/instalator.sh check OUT.exe [SCREENSHOT.png]
#       in a fresh Wine prefix: the silent install (/S), the Start menu's entries, the
#       installed program's `list --json` on its simulated cards, the launcher's choice
#       with a 64-bit and a 32-bit driver library in place, the installed window on Xvfb
#       (the overview's six cards, through the program's own report of its grid, and a
#       screenshot), the silent uninstall, and no installed file or folder left.
set -euo pipefail
source "$(dirname "$0")/common.sh"

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
chyba() { echo "instalator: $*" >&2; exit 1; }

vyrob() {
    local x64=$1 x86=$2 spoustec=$3 vystup=$4
    trivalo_install_packages nsis binutils-mingw-w64-x86-64 binutils-mingw-w64-i686

    koren=$(mktemp -d)
    trap 'rm -rf "$koren"' EXIT
    cp -a "$x64" "$koren/x64"
    cp -a "$x86" "$koren/x86"
    find "$koren/x64" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip {} +
    cp "$spoustec" "$koren/trivalo-start.exe"
    x86_64-w64-mingw32-strip "$koren/trivalo-start.exe"
    find "$koren/x86" \( -name '*.exe' -o -name '*.dll' \) -exec i686-w64-mingw32-strip {} +
    mv "$koren/x64/doc" "$koren/x64/licence" "$koren/"
    rm -rf "$koren/x86/doc" "$koren/x86/licence"
    # The File lines by folder, the Delete lines of the same files, then the folders
    # deepest first (RMDir removes a folder only when it is empty).
    local soubory="$koren/../soubory-$$.nsh" odstraneni="$koren/../odstraneni-$$.nsh"
    : >"$soubory"
    : >"$odstraneni"
    (cd "$koren" && find . -type d | sort) | while read -r d; do
        local w=${d#.}
        w=${w//\//\\}
        echo "SetOutPath \"\$INSTDIR$w\"" >>"$soubory"
        find "$koren/$d" -maxdepth 1 -type f | sort | while read -r f; do
            echo "File \"$f\"" >>"$soubory"
            echo "Delete \"\$INSTDIR$w\\$(basename "$f")\"" >>"$odstraneni"
        done
    done
    (cd "$koren" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
        local w=${d#.}
        echo "RMDir \"\$INSTDIR${w//\//\\}\"" >>"$odstraneni"
    done
    local verze
    verze=$(sed -n 's/^project(Trivalo VERSION \([0-9.]*\).*/\1/p' "$TRIVALO_ROOT/CMakeLists.txt")
    local hlavni=${verze%%.*} vedlejsi=$((10#${verze#*.}))
    makensis -V2 -INPUTCHARSET UTF8 ${TRIVALO_NSIS_KOMPRESE:+-DKOMPRESE="$TRIVALO_NSIS_KOMPRESE"} -DVERZE="$verze" -DVERZE4="$hlavni.$vedlejsi.0.0" \
        -DIKONA="$TRIVALO_ROOT/packaging/trivalo.ico" -DKOREN="$koren" -DSOUBORY="$soubory" \
        -DODSTRANENI="$odstraneni" -DVYSTUP="$(realpath -m "$vystup")" "$TRIVALO_ROOT/packaging/windows/trivalo.nsi"
    rm -f "$soubory" "$odstraneni"
    echo "$vystup ($(du -k "$vystup" | cut -f1) KiB)"
}

zkontroluj() {
    local instalator snimek
    instalator=$(realpath "$1")
    snimek=${2:-}
    trivalo_install_packages wine64 xvfb xdotool

    z=$(mktemp -d)
    export WINEPREFIX="$z/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # The virtual display is there before the prefix: Wine's desktop process, started
    # with the prefix, shows the windows of every later program only on the display it had.
    local displej=:$((90 + RANDOM % 100))
    Xvfb "$displej" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=$displej
    trap '"$WINESERVER" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$z"' EXIT
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
    local c="$WINEPREFIX/drive_c" inst="$WINEPREFIX/drive_c/Program Files/Trivalo"
    local nabidka="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Trivalo"
    # Something of the user's in the folder beforehand would be another test; here the
    # folder is the installer's alone, and a report saved into it later must stay.
    "$WINE64" "$instalator" /S
    [ -f "$inst/x64/trivalo.exe" ] && [ -f "$inst/x86/trivalo.exe" ] || chyba "nothing installed in $inst"
    for l in "Trivalo" "Trivalo – simulované karty" "Návod k obsluze" "Odinstalovat Trivalo"; do
        [ -f "$nabidka/$l.lnk" ] || chyba "no Start menu entry \"$l\""
    done
    echo "installed into $inst, with the Start menu's four entries"

    # The installed program on its own simulated cards (and nothing of this machine's).
    "$WINE64" "$inst/x64/trivalo-cli.exe" list --json --knihovna 'C:\Program Files\Trivalo\x64\simulator\zorva_ox952.dll' \
        >"$z/list.json"
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["status"]=="Ok" and len(d["cards"])==6, d' \
        "$z/list.json" || { cat "$z/list.json"; chyba "list --json of the installed program"; }
    echo "installed trivalo-cli.exe list --json: six simulated cards"

    # The launcher's choice: a 64-bit library in System32, then only a 32-bit one in SysWOW64.
    local sys32="$c/windows/system32" wow="$c/windows/syswow64"
    mkdir -p "$wow"
    cp "$inst/x64/simulator/zorva_ox952.dll" "$sys32/zorva_ox952.dll"
    "$WINE64" "$inst/trivalo-start.exe" --vypis >"$z/volba64.txt"
    grep -q "je 64bitová: spouštím 64bitovou verzi (x64\\\\trivalo.exe)" "$z/volba64.txt" ||
        { cat "$z/volba64.txt"; chyba "the launcher did not choose x64 for a 64-bit library"; }
    rm "$sys32/zorva_ox952.dll"
    cp "$inst/x86/simulator/zorva_ox952.dll" "$wow/zorva_ox952.dll"
    "$WINE64" "$inst/trivalo-start.exe" --vypis >"$z/volba32.txt"
    grep -q "syswow64\\\\zorva_ox952.dll je 32bitová: spouštím 32bitovou verzi (x86\\\\trivalo.exe)" "$z/volba32.txt" ||
        { cat "$z/volba32.txt"; chyba "the launcher did not choose x86 for a 32-bit library"; }
    rm "$wow/zorva_ox952.dll"
    echo "launcher: $(tr -d '\r' <"$z/volba64.txt"); $(tr -d '\r' <"$z/volba32.txt")"

    okno "$inst" "$z" "$snimek"

    # A file of the user's in the installed folder stays, and so does its folder.
    echo "zpráva" >"$inst/x64/moje-zprava.txt"
    # The uninstaller run in place (`_?=`, which must stand unquoted at the command line's
    # end: through a .cmd, since Wine quotes an argument with a space) and waited for; so
    # run, it cannot delete its own file, which goes here. Run from the Start menu, it
    # copies itself away first and deletes it too.
    printf '"C:\\Program Files\\Trivalo\\odinstalovat.exe" /S _?=C:\\Program Files\\Trivalo\r\n' >"$c/odinstaluj.cmd"
    "$WINE64" cmd /c 'C:\odinstaluj.cmd' >/dev/null
    rm "$c/odinstaluj.cmd" "$inst/odinstalovat.exe"
    [ -f "$inst/x64/moje-zprava.txt" ] || chyba "the uninstaller removed the user's file"
    local zbytek
    zbytek=$(cd "$inst" && find . -mindepth 1 ! -path ./x64 ! -path ./x64/moje-zprava.txt)
    [ -z "$zbytek" ] || chyba "left after the uninstall: $zbytek"
    [ ! -e "$nabidka" ] || chyba "the Start menu folder is left"
    rm "$inst/x64/moje-zprava.txt"
    rmdir "$inst/x64" "$inst"
    echo "uninstalled: every installed file and folder gone, the user's file kept"
}

# The installed window on the virtual display: the overview is up when the program has
# written its list of cards (TRIVALO_PREHLED_DO, the program's own report) and Wine shows
# its window; then a screenshot once the window is drawn, and the window is closed as a
# user closes it (WM_CLOSE through taskkill), forced only if it does not end.
okno() {
    local inst=$1 z=$2 snimek=$3
    TRIVALO_PREHLED_DO="$z/prehled.txt" \
        "$WINE64" "$inst/x64/trivalo.exe" --knihovna 'C:\Program Files\Trivalo\x64\simulator\zorva_ox952.dll' &
    local program=$!
    local i
    for i in $(seq 600); do
        [ -s "$z/prehled.txt" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$z/prehled.txt" ] || { kill "$program" 2>/dev/null; chyba "the installed window did not show the overview"; }
    timeout 60 xdotool search --sync --onlyvisible --name "konfigurace karet" >/dev/null ||
        { kill "$program" 2>/dev/null; chyba "no window of the installed program on $DISPLAY"; }
    if [ -n "$snimek" ] && command -v import >/dev/null; then
        # Drawn when the screen is no longer one colour.
        for i in $(seq 100); do
            import -window root "$snimek"
            [ "$(convert "$snimek" -format '%[fx:standard_deviation>0]' info:)" = 1 ] && break
            sleep 0.1
        done
        echo "screenshot: $snimek"
    fi
    "$WINE64" taskkill /IM trivalo.exe >/dev/null 2>&1 || true
    for i in $(seq 100); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        echo "the window did not close on WM_CLOSE: ended by force"
        "$WINE64" taskkill /F /IM trivalo.exe >/dev/null 2>&1 || kill "$program"
    fi
    wait "$program" || true
    local karet
    karet=$(grep -c '^karta ' "$z/prehled.txt" || true)
    [ "$karet" -eq 6 ] || { cat "$z/prehled.txt"; chyba "the overview lists $karet cards, not 6"; }
    echo "installed window under Wine on Xvfb: the overview lists 6 cards"
    sed 's/^/  /' "$z/prehled.txt"
}

case "${1:-}" in
    make) shift; vyrob "$@" ;;
    check) shift; zkontroluj "$@" ;;
    *) echo "usage: tools/instalator.sh make X86_64_DIR I686_DIR TRIVALO-START.EXE OUT.exe | check OUT.exe [SCREENSHOT.png]" >&2; exit 2 ;;
esac
