#!/usr/bin/env bash
# Makes packaging/trivalo.ico, the Windows programs' icon, from the program's own icon
# (the card picture the overview shows, drawn by IkonaProgramu): the native build
# renders it offscreen in every size, ImageMagick puts the sizes into one .ico. Run after
# a change of the picture; the .ico is kept in the checkout, since the Windows build
# cannot run the native program.
set -euo pipefail
source "$(dirname "$0")/common.sh"
trivalo_build --target trivalo-ikona
slozka=$(mktemp -d)
trap 'rm -rf "$slozka"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/app/trivalo-ikona" "$slozka"
convert $(ls "$slozka"/trivalo-*.png | sort -t- -k2 -n) "$TRIVALO_ROOT/packaging/trivalo.ico"
identify "$TRIVALO_ROOT/packaging/trivalo.ico"
