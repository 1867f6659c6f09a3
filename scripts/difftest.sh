#!/bin/sh
# A campaign of the differential tester: COUNT generated programs from SEED on (1 by
# default), each built for a TQ device and for the ATmega328P and run in the test
# interpreter and in the simulator. Items (the default): every value is compared folded
# against computed and back end against back end. Whole programs ("whole", or "pbasic" for
# the PBasic dialect): every build, with and without useless-code removal, is compared
# with the lines of the reference interpreter. A progress line runs on the terminal; the
# summary line comes last; each disagreement, reduced to a small program with its
# expected lines, lands in the folder the line names (the full report, with the counts per
# feature group, in its log.txt).
#   sh scripts/difftest.sh [whole|pbasic] COUNT [SEED]
# Environment: BUILD (the build tree, build-test by default: its sanitizers catch faults
# of the tools too), JOBS (programs at a time, 4), DIFFTEST_GROUPS (the feature groups, "all";
# for example "all,-single,-select" to narrow the search; the names differ by mode, see
# testing/README.md), OUT (the folder), REDUCE (0: report the disagreements without
# reducing them, for a campaign that only counts).
set -e
cd "$(dirname "$0")/.."
MODE=items
case "$1" in
whole|pbasic) MODE=$1; shift ;;
esac
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: sh scripts/difftest.sh [whole|pbasic] COUNT [SEED]" >&2
    exit 2
fi
COUNT=$1
SEED=${2:-1}
BUILD=${BUILD:-build-test}
JOBS=${JOBS:-4}
FEATURES=${DIFFTEST_GROUPS:-all}
OUT=${OUT:-$BUILD/difftest/$MODE-seed$SEED}
case $MODE in
whole) KIND="--whole" ;;
pbasic) KIND="--whole --language pbasic" ;;
*) KIND="" ;;
esac

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANDREL_SANITIZE=ON >/dev/null
fi
cmake --build "$BUILD" -j "$JOBS" --target vandrel tqvmrun avrsim vdruntime vandrel_device_xml \
    difftest >/dev/null
mkdir -p "$OUT"
REDUCED="--out $OUT"
[ "${REDUCE:-1}" = 0 ] && REDUCED=""
status=0
# shellcheck disable=SC2086 # KIND and REDUCED are lists of options
"$BUILD/tests/difftest" $KIND --vandrel "$BUILD/bin/vandrel" --tqvmrun "$BUILD/tests/tqvmrun" \
    --avrsim "$BUILD/tests/avrsim" --seed "$SEED" --count "$COUNT" --jobs "$JOBS" \
    --groups "$FEATURES" $REDUCED --stats --progress >"$OUT/log.txt" || status=$?
tail -n 1 "$OUT/log.txt"
exit $status
