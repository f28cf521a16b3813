# Shared by the run and test scripts: install what is missing, configure and build.
# Not meant to be run on its own.

TRIVALO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$TRIVALO_ROOT/build}

# Debian 12 packages the build needs: compiler and build tools, Qt 6 Widgets (the
# windows), GoogleTest/GoogleMock (tests), nlohmann-json (simulator configuration and
# the JSON output of `trivalo list`), locales (a Czech locale for the locale test),
# ccache (a rebuild, or a second checkout's build, reuses what was compiled before),
# qt6-translations-l10n (Qt's own texts in Czech: the file dialog, context menus).
TRIVALO_PACKAGES="g++ cmake ninja-build qt6-base-dev libgl-dev libgtest-dev libgmock-dev nlohmann-json3-dev locales ccache qt6-translations-l10n"
# The Python module and its tests: pybind11, Python's headers and pytest.
TRIVALO_PACKAGES="$TRIVALO_PACKAGES python3-dev python3-pytest pybind11-dev python3-pybind11"
# The card history: SQLite (the local file), libpq (a shared PostgreSQL server), OpenSSL's
# libcrypto (SHA-256 of firmware files), and the PostgreSQL server the tests start.
TRIVALO_PACKAGES="$TRIVALO_PACKAGES libsqlite3-dev sqlite3 libpq-dev libssl-dev postgresql"

# Installs the packages named (by default TRIVALO_PACKAGES) that are missing.
trivalo_install_packages() {
    local missing=()
    local packages=("$@")
    # shellcheck disable=SC2206
    [ ${#packages[@]} -eq 0 ] && packages=($TRIVALO_PACKAGES)
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

trivalo_build() {
    # shellcheck disable=SC2086
    # ccache keyed on paths relative to the checkout, so that another checkout of the
    # same sources hits the same cache entries.
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$TRIVALO_ROOT" CCACHE_NOHASHDIR=1
    cmake -S "$TRIVALO_ROOT" -B "$BUILD_DIR" -G Ninja "${launcher[@]}" ${TRIVALO_CMAKE_ARGS:-} >/dev/null
    cmake --build "$BUILD_DIR" "$@"
}
