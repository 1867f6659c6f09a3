#!/usr/bin/env bash
# Native builds side by side that name the same work folder, each pair started at once:
# PAIRS pairs of two modules named m.bas in two folders, built with one absolute
# --temp-dir, and PAIRS pairs of one project built for two chips with --keep-files. Every
# program is first built alone (its own folder) for a reference image; a build side by side
# is right when it ends with status 0, its image is the reference byte for byte, and the
# image prints its program's line in the simulator (avrsim). Prints the counts; fails when
# any build is wrong.
#
#   scripts/shared-folder-campaign.sh [--build DIR] [--pairs N]
#
# --build: the tree with bin/vandrel and tests/avrsim (build, else build-test).
# --pairs: pairs of each kind (20).
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=
PAIRS=20
while [ $# -gt 0 ]; do
    case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --pairs) PAIRS=$2; shift 2 ;;
    *) echo "shared-folder-campaign: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [ -z "$BUILD" ]; then
    BUILD=$ROOT/build
    [ -x "$BUILD/bin/vandrel" ] || BUILD=$ROOT/build-test
fi
VANDREL=$BUILD/bin/vandrel
AVRSIM=$BUILD/tests/avrsim
for tool in "$VANDREL" "$AVRSIM"; do
    [ -x "$tool" ] || { echo "shared-folder-campaign: $tool not found" >&2; exit 1; }
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/shared-folder.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
CLOCK=16000000
right=0
wrong=0

# A program that prints its own line.
program() {
    printf 'Public Sub Main()\n    Debug.Print "%s"\nEnd Sub\n' "$1"
}

# compile CHIP OUT SOURCE [OPTION...]: a build whose messages go to OUT.log.
compile() {
    local chip=$1 out=$2 source=$3
    shift 3
    "$VANDREL" --target-device="$chip" --device-parameter=clockFreq,$CLOCK "--out=$out" "$@" \
        "$source" > "$out.log" 2>&1
}

# check CHIP OUT REFERENCE LINE STATUS: counts the build right or wrong, saying why.
check() {
    local chip=$1 out=$2 reference=$3 line=$4 status=$5 ran
    local mcu
    mcu=$(echo "$chip" | tr 'A-Z' 'a-z')
    if [ "$status" != 0 ]; then
        echo "wrong: $out ended with $status: $(tail -n 3 "$out.log")"
    elif ! cmp -s "$out" "$reference"; then
        echo "wrong: $out is not the image of its program built alone"
    elif ran=$("$AVRSIM" -s -m "$mcu" -f $CLOCK "$out" 2>/dev/null) &&
        [ "$ran" = "$line"$'\r' ]; then
        right=$((right + 1))
        return
    else
        echo "wrong: $out printed \"$ran\", not \"$line\""
    fi
    wrong=$((wrong + 1))
}

# pair CHIP-A OUT-A SOURCE-A LINE-A OPTION-A CHIP-B OUT-B SOURCE-B LINE-B OPTION-B: builds
# each side alone for its reference (OUT.alone.hex), then both at once, and checks them.
pair() {
    compile "$1" "${2%.hex}.alone.hex" "$3"
    compile "$6" "${7%.hex}.alone.hex" "$8"
    compile "$1" "$2" "$3" "$5" &
    local first=$!
    compile "$6" "$7" "$8" "${10}" &
    local second=$!
    wait $first; local a=$?
    wait $second; local b=$?
    check "$1" "$2" "${2%.hex}.alone.hex" "$4" $a
    check "$6" "$7" "${7%.hex}.alone.hex" "$9" $b
}

for i in $(seq 1 "$PAIRS"); do
    # Modules named alike in two folders, one absolute work folder.
    dir=$WORK/names$i
    mkdir -p "$dir/a" "$dir/b"
    program "names $i a" > "$dir/a/m.bas"
    program "names $i b" > "$dir/b/m.bas"
    pair ATmega328P "$dir/a.hex" "$dir/a/m.bas" "names $i a" "--temp-dir=$dir/shared" \
        ATmega328P "$dir/b.hex" "$dir/b/m.bas" "names $i b" "--temp-dir=$dir/shared"
    # One project for two chips, both keeping their files.
    dir=$WORK/chips$i
    mkdir -p "$dir"
    program "chips $i" > "$dir/m.bas"
    pair ATmega328P "$dir/ATmega328P.hex" "$dir/m.bas" "chips $i" --keep-files \
        ATmega2560 "$dir/ATmega2560.hex" "$dir/m.bas" "chips $i" --keep-files
done

echo "shared-folder-campaign: $((right + wrong)) builds side by side in $((2 * PAIRS)) pairs:" \
    "$right right, $wrong wrong"
[ "$wrong" = 0 ]
