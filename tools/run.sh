#!/usr/bin/env bash
# Builds Trivalo and starts it on the simulated cards (the simulator's default
# configuration unless ZORVA_SIM_CONFIG names another). Arguments go to the program.
set -euo pipefail
source "$(dirname "$0")/common.sh"
trivalo_install_packages
trivalo_build --target trivalo zorva_ox952

# The simulated driver library is found through the library search path, exactly as
# the real one would be on a PC with the driver installed.
# Without a display the program says so and prints the overview as `trivalo list`.
export LD_LIBRARY_PATH="$BUILD_DIR/sim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
exec "$BUILD_DIR/app/trivalo" "$@"
