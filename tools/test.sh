#!/usr/bin/env bash
# Builds Trivalo with its simulator and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
trivalo_install_packages
trivalo_build
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "$@"
