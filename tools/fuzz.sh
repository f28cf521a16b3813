#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets of fuzz/ with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/, then runs each for SECONDS (default 60)
# on a fresh copy of its corpus fuzz/corpus/<target>/. Any finding (a crash, a broken
# promise, a sanitizer report, an input that hangs or eats memory) ends the run with exit
# status 1 and names the input that caused it; every target is run either way.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# A finding's input belongs in fuzz/corpus/<target>/ once the fault is fixed, as a
# regression case (README.md, "Fuzzing").
set -euo pipefail
source "$(dirname "$0")/common.sh"

SEKUND=${1:-60}
shift || true
CILE=("$@")
[ ${#CILE[@]} -eq 0 ] && CILE=(odpoved_mcu zone5 konfigurace_sim prikazova_radka cisla)
if ! [[ "$SEKUND" =~ ^[0-9]+$ ]] || [ "$SEKUND" -eq 0 ]; then
    echo "usage: tools/fuzz.sh [SECONDS] [TARGET...]" >&2
    exit 2
fi
for cil in "${CILE[@]}"; do
    if [ ! -d "$TRIVALO_ROOT/fuzz/corpus/$cil" ]; then
        echo "fuzz: unknown target $cil (no fuzz/corpus/$cil)" >&2
        exit 2
    fi
done

# The longest input each target is given, and its dictionary when it has one.
declare -A NEJDELSI=([odpoved_mcu]=2048 [zone5]=131 [konfigurace_sim]=4096 [prikazova_radka]=512 [cisla]=64)

# Debian's clang with its runtime libraries (libFuzzer, the sanitizers).
TRIVALO_PACKAGES="$TRIVALO_PACKAGES clang-14 libclang-rt-14-dev"
trivalo_install_packages

BUILD_DIR=${FUZZ_BUILD_DIR:-$TRIVALO_ROOT/build-fuzz}
TRIVALO_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTRIVALO_FUZZ=ON
                    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRIVALO_TESTS=OFF"
trivalo_build -j2 --target "${CILE[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
nalez=0
for cil in "${CILE[@]}"; do
    program="$BUILD_DIR/fuzz/$cil"
    korpus="$BUILD_DIR/korpus/$cil"
    nalezy="$BUILD_DIR/nalezy/$cil"
    zaznam="$BUILD_DIR/nalezy/$cil.log"
    rm -rf "$korpus" "$nalezy"
    mkdir -p "$korpus" "$nalezy"
    cp "$TRIVALO_ROOT/fuzz/corpus/$cil/"* "$korpus/"
    volby=(-max_total_time="$SEKUND" -timeout=10 -rss_limit_mb=2048 -max_len="${NEJDELSI[$cil]:-4096}"
           -print_final_stats=1 -artifact_prefix="$nalezy/")
    [ -f "$TRIVALO_ROOT/fuzz/slovnik/$cil.dict" ] && volby+=(-dict="$TRIVALO_ROOT/fuzz/slovnik/$cil.dict")
    echo "fuzz: $cil for ${SEKUND} s"
    stav=0
    "$program" "${volby[@]}" "$korpus" >"$zaznam" 2>&1 || stav=$?
    nalezene=("$nalezy"/*)
    if [ "$stav" -ne 0 ] || [ -e "${nalezene[0]}" ]; then
        nalez=1
        echo "fuzz: $cil FOUND A FAULT (exit status $stav); the end of its log ($zaznam):" >&2
        grep -v '^#[0-9]' "$zaznam" | tail -n 40 >&2
        for f in "${nalezene[@]}"; do
            [ -e "$f" ] || continue
            echo "fuzz: $cil: input $f" >&2
            echo "fuzz:   again: $program $f" >&2
        done
    else
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$zaznam")
        echo "fuzz: $cil: no finding in ${runs:-?} runs, corpus $(ls "$korpus" | wc -l) inputs"
    fi
done
exit $nalez
