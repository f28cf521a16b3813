#!/usr/bin/env bash
# Builds Trivalo and starts it on the simulated cards (the simulator's default
# configuration unless ZORVA_SIM_CONFIG names another). Arguments go to the program.
set -euo pipefail
source "$(dirname "$0")/common.sh"
trivalo_install_packages
trivalo_build --target trivalo zorva_ox952

# The simulated driver library is found through the library search path, exactly as
# the real one would be on a PC with the driver installed.
export LD_LIBRARY_PATH="$BUILD_DIR/sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Žádný displej (DISPLAY není nastaveno): přehled karet vypisuje příkaz 'trivalo list'."
    exec "$BUILD_DIR/app/trivalo" list
fi
exec "$BUILD_DIR/app/trivalo" "$@"
