#!/usr/bin/env bash
# The card history's tests against a PostgreSQL server of their own: Debian's server
# started in a temporary folder as a user other than root (the postgres account when run
# as root), listening only on a socket in that folder, and stopped and removed at the
# end. The tests get its URI in TRIVALO_TEST_POSTGRES and the commands that stop and
# start it in TRIVALO_TEST_PG_STOP / TRIVALO_TEST_PG_START. Runs after tools/test.sh
# has built the tests (BUILD_DIR as there).
set -euo pipefail
TRIVALO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$TRIVALO_ROOT/build}

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "test-postgresql: no PostgreSQL server installed (Debian package postgresql)" >&2
    exit 1
fi

folder=$(mktemp -d /tmp/trivalo-pg-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root.
    id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
    chown postgres: "$folder"
    as=(runuser -u postgres --)
fi
chmod 0755 "$folder"
pgctl=("${as[@]}" "$pgbin/pg_ctl" -D "$folder/data" -l "$folder/log" -o "-k $folder -c listen_addresses=''")
stop() {
    "${pgctl[@]}" stop -m fast >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT

"${as[@]}" "$pgbin/initdb" -D "$folder/data" -U trivalo -A trust --no-sync -E UTF8 --locale=C.UTF-8 >/dev/null
"${pgctl[@]}" -w start >/dev/null

printf -v TRIVALO_TEST_PG_STOP '%q ' "${pgctl[@]}" stop -m fast -w
printf -v TRIVALO_TEST_PG_START '%q ' "${pgctl[@]}" start -w
export TRIVALO_TEST_POSTGRES="postgresql://trivalo@/postgres?host=$folder"
export TRIVALO_TEST_PG_STOP="$TRIVALO_TEST_PG_STOP>/dev/null" TRIVALO_TEST_PG_START="$TRIVALO_TEST_PG_START>/dev/null"
# One at a time: the stopping test takes the server away from the others.
ctest --test-dir "$BUILD_DIR" --output-on-failure -R 'postgresql' "$@"
