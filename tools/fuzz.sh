#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets of fuzz/ with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/ (or FUZZ_BUILD_DIR), then runs each target
# on a fresh copy of its corpus fuzz/corpus/<target>/. Any finding (a crash, a broken
# promise, a sanitizer report, an input that hangs or eats memory) ends the run with exit
# status 1 and names the input that caused it; every target is run either way.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]   random exploration: each target for SECONDS
#                                         (default 60) from a random seed
#   tools/fuzz.sh --ci [TARGET...]        CI's run: each target replays its corpus, then
#                                         goes on to its fixed number of runs (RUNS below) from
#                                         seed SEED; the same commit gives the same
#                                         findings and the same printed lines on any machine
#
# Several runs of this script may share one build folder at a time (each on other targets):
# the build step takes a lock, and each target has its own corpus copy and log.
#
# A finding's input belongs in fuzz/corpus/<target>/ once the fault is fixed, as a
# regression case (README.md, "Fuzzing").
set -euo pipefail
source "$(dirname "$0")/common.sh"

# CI's run: the seed and each target's runs, its corpus's inputs first (libFuzzer counts them in).
SEED=1
declare -A RUNS=([odpoved_mcu]=20000 [zone5]=600000 [konfigurace_sim]=100000 [prikazova_radka]=200000 [cisla]=600000)

USAGE="usage: tools/fuzz.sh [SECONDS] [TARGET...] | tools/fuzz.sh --ci [TARGET...]"
CI=0
SEKUND=60
if [ "${1:-}" = "--ci" ]; then
    CI=1
    shift
elif [ $# -gt 0 ]; then
    SEKUND=$1
    shift
    if ! [[ "$SEKUND" =~ ^[0-9]+$ ]] || [ "$SEKUND" -eq 0 ]; then
        echo "$USAGE" >&2
        exit 2
    fi
fi
CILE=("$@")
[ ${#CILE[@]} -eq 0 ] && CILE=(odpoved_mcu zone5 konfigurace_sim prikazova_radka cisla)
for cil in "${CILE[@]}"; do
    if [ ! -d "$TRIVALO_ROOT/fuzz/corpus/$cil" ] || [ -z "${RUNS[$cil]:-}" ]; then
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
mkdir -p "$BUILD_DIR"
(
    flock 9
    trivalo_build -j2 --target "${CILE[@]}"
) 9>"$BUILD_DIR/.fuzz-build.lock"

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
    semen=$(ls "$korpus" | wc -l)
    volby=(-timeout=10 -rss_limit_mb=2048 -max_len="${NEJDELSI[$cil]:-4096}"
           -print_final_stats=1 -artifact_prefix="$nalezy/")
    [ -f "$TRIVALO_ROOT/fuzz/slovnik/$cil.dict" ] && volby+=(-dict="$TRIVALO_ROOT/fuzz/slovnik/$cil.dict")
    if [ $CI -eq 1 ]; then
        # Nothing that depends on time, on other processes or on where things lie in
        # memory: no time bound, one process, no re-reading of the corpus folder, and no
        # mutations from the values the code compared (they include addresses, which
        # move from run to run); Qt's hashes from a fixed seed.
        volby+=(-seed="$SEED" -runs="${RUNS[$cil]}" -reload=0 -use_cmp=0)
        export QT_HASH_SEED=0
        popis="seed $SEED, ${RUNS[$cil]} runs from its corpus of $semen"
    else
        volby+=(-max_total_time="$SEKUND")
        popis="${SEKUND} s from a random seed"
        echo "fuzz: $cil for $popis"
    fi
    stav=0
    "$program" "${volby[@]}" "$korpus" >"$zaznam" 2>&1 || stav=$?
    nalezene=("$nalezy"/*)
    if [ "$stav" -ne 0 ] || [ -e "${nalezene[0]}" ]; then
        nalez=1
        echo "fuzz: $cil ($popis) FOUND A FAULT (exit status $stav); the end of its log ($zaznam):" >&2
        grep -v '^#[0-9]' "$zaznam" | tail -n 40 >&2
        for f in "${nalezene[@]}"; do
            [ -e "$f" ] || continue
            echo "fuzz: $cil: input $f" >&2
            echo "fuzz:   again: $program $f" >&2
        done
    elif [ $CI -eq 1 ]; then
        # Only what the seed decides: the corpus libFuzzer kept (its files are named by
        # their contents), not its speed or its timings.
        otisk=$(ls "$korpus" | LC_ALL=C sort | sha256sum | cut -c1-16)
        echo "fuzz: $cil: $popis: no finding, corpus $(ls "$korpus" | wc -l) inputs ($otisk)"
    else
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$zaznam")
        echo "fuzz: $cil: no finding in ${runs:-?} runs, corpus $(ls "$korpus" | wc -l) inputs"
    fi
done
exit $nalez
