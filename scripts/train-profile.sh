#!/bin/sh
# The middle step of the optimised build (make build): runs the instrumented compiler of
# the profile tree over every program of testing/programs and examples, as their tests
# compile them, so that it writes the run counts by which the optimised tree lays out and
# inlines the compiler's code. Programs that end in errors count too: their paths are the
# compiler's as well. The counts of an earlier run go first: a count file written for code
# that has changed since would not merge.
# Usage: scripts/train-profile.sh INSTRUMENTED-VANDREL COUNTS-DIR
#        (JOBS=n runs n programs at once, 4 by default)
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 INSTRUMENTED-VANDREL COUNTS-DIR" >&2
    exit 2
fi
VANDREL=$(realpath "$1") || exit 2
COUNTS=$2
shift 2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/program-lib.sh"

# Each program runs in a child of this script (TRAIN_ONE=1), several at a time.
if [ "${TRAIN_ONE:-}" = 1 ]; then
    compile_one "$VANDREL" "$WORK/$(echo "$1" | tr / _)" "$1"
    exit 0
fi
# Counts written by this very compiler are kept (a second make build retrains nothing).
STAMP="$COUNTS/.trained"
if [ "$STAMP" -nt "$VANDREL" ]; then
    echo "$0: the run counts in $COUNTS are those of $VANDREL"
    exit 0
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/train-profile.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM
rm -rf "$COUNTS"
export VANDREL WORK
start=$(date +%s)
for program in "$ROOT"/testing/programs/*/*.bas "$ROOT"/examples/*.bas; do
    printf '%s\n' "$program"
done > "$WORK/programs"
TRAIN_ONE=1 xargs -P "${JOBS:-4}" -I{} sh "$0" "$VANDREL" "$COUNTS" {} < "$WORK/programs"
# Without counts the optimised tree would be built without them, and slower, in silence.
if [ -z "$(find "$COUNTS" -name '*.gcda' 2>/dev/null | head -n 1)" ]; then
    echo "$0: $VANDREL wrote no run counts into $COUNTS" >&2
    exit 1
fi
touch "$STAMP"
# The one line of the step's end, as each build step has one.
echo "train-profile: $(wc -l < "$WORK/programs") programs compiled ($(($(date +%s) - start)) s)"
