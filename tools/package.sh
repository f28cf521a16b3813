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
