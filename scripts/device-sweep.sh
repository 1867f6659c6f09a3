#!/usr/bin/env bash
# The device sweep: one console program (a Long, a String built in a loop, a Persistent
# variable, one Debug.Print) built for every device of the compiler's device table, for
# the TQVM or natively as the device's row says, and run where something can run it: in
# the test interpreter (tqvmrun) for a TQVM device, in the simulator (avrsim) for a chip
# that simavr has. A chip without a USART prints on a pin (Option Console B.1), which the
# simulator reads; a chip whose Flash the program does not fit in (2 KB) takes a smaller
# one, the Long alone. Prints a table of the build and run of each device and a summary.
#
#   scripts/device-sweep.sh [--build DIR] [--jobs N] [--check FILE] [--write FILE]
#                           [DEVICE...]
#
# --build: the tree with bin/vandrel, tests/tqvmrun, tests/avrsim and tests/vddevicetable
# (build, as make leaves it, else build-test); those missing from it are built there. --jobs: devices at a time (the processor count). --check: the
# results must be those of FILE (the lines "DEVICE RESULT" of testing/devices/sweep.txt);
# --write: writes the results there. DEVICE names narrow the sweep to those devices. The
# runtime of a chip built for the first time goes to the user's cache, as any build's.
#
# A result is "tqvmrun" or "simavr" (the program ran there and printed its line), "built"
# (no simulator has the chip), or "refused: REASON" (the compiler or the tool chain cannot
# build for the device, and says why). The script fails when a device's result is none of
# these (a build or run that failed, a wrong line) or, with --check, differs from FILE.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=
JOBS=$(nproc 2>/dev/null || echo 2)
CHECK=
WRITE=
while [ $# -gt 0 ]; do
    case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --check) CHECK=$2; shift 2 ;;
    --write) WRITE=$2; shift 2 ;;
    -*) echo "device-sweep: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ -z "$BUILD" ]; then
    BUILD=$ROOT/build
    [ -x "$BUILD/bin/vandrel" ] || BUILD=$ROOT/build-test
fi
BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "device-sweep: no build tree" >&2; exit 1; }
export VANDREL="$BUILD/bin/vandrel" TQVMRUN="$BUILD/tests/tqvmrun" AVRSIM="$BUILD/tests/avrsim"
TABLE="$BUILD/tests/vddevicetable"
# A tree that lacks one of them (one made before make built the device table's tool) gets
# it built: the targets are named as the files are.
missing=()
for tool in "$VANDREL" "$TQVMRUN" "$AVRSIM" "$TABLE"; do
    [ -x "$tool" ] || missing+=("$(basename "$tool")")
done
if [ ${#missing[@]} -gt 0 ] && [ -f "$BUILD/CMakeCache.txt" ]; then
    (cd "$ROOT" && sh scripts/quiet-build.sh build "$BUILD" "$JOBS" "${missing[@]}") || exit 1
fi
for tool in "$VANDREL" "$TQVMRUN" "$AVRSIM" "$TABLE"; do
    if [ ! -x "$tool" ]; then
        echo "device-sweep: $tool not found (build the tree first: make)" >&2
        exit 1
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/device-sweep.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT
export WORK
# The clock of a chip (a TQ model has its own): one every AVR chip runs at.
export CLOCK=8000000

# The program: "full" (a Long, a String built in a loop, a Persistent variable) or, for a
# chip whose Flash is too small for the String routines, "small" (the Long alone); with the
# console on pin B.1 when the second argument says so. Each prints the line the variable
# of its name holds.
export full="sweep 12345 16807" small="sweep 16807"
program() {
    [ "$2" = pin ] && echo "Option Console B.1"
    echo "Option Explicit"
    echo "Public total As Persistent Long"
    echo "Public Sub Main()"
    if [ "$1" = full ]; then
        echo "    Dim n As Long, s As String, i As Integer"
        echo "    n = 1"
        echo "    For i = 1 To 5"
        echo "        s = s & CStr(i)"
        echo "        n = n * 7"
        echo "    Next"
        echo "    total = n"
        echo "    Debug.Print \"sweep \"; s; \" \"; CStr(total)"
    else
        echo "    total = 16807"
        echo "    Debug.Print \"sweep \"; CStr(total)"
    fi
    echo "End Sub"
}
export -f program

# One device: "NAME|RESULT|DETAIL" for a row's name, kind ("TQ, TQVM", "TQ, native",
# "AVR chip", "ESP8266" or "refused: ...") and chip (the tool chain's name without "at").
sweep_one() {
    local name=$1 kind=$2 chip=$3
    local dir="$WORK/$name"
    mkdir -p "$dir"
    case "$kind" in
    refused:*) echo "$name|$kind|"; return ;;
    esac
    local console=port variant=full options=(--target-device="$name" --out="$dir" --keep-files
        --temp-dir="@$dir/work" --diag=0x100)
    [ "$kind" = "AVR chip" ] && options+=(--device-parameter=clockFreq,$CLOCK)
    # A chip without a USART takes the console on a pin; one whose Flash is too small, the
    # smaller program.
    compile() {
        program $variant $console > "$dir/sweep.bas"
        "$VANDREL" "${options[@]}" "$dir/sweep.bas" > "$dir/compile.log" 2>&1
    }
    compile
    if grep -q 'see "Option Console"' "$dir/compile.log"; then
        console=pin
        compile
    fi
    if grep -q 'does not fit in the .* Flash' "$dir/compile.log"; then
        variant=small
        compile
    fi
    # The compiler's one line for a device it cannot build for here: a runtime the tool
    # chain cannot build, or the ESP8266's SDK, which Debian does not package.
    local refusal
    refusal=$(grep -o 'cannot be built: .*' "$dir/compile.log" | head -1)
    refusal=${refusal#cannot be built: }
    grep -q 'need the ESP8266 SDK, which is not installed' "$dir/compile.log" &&
        refusal="the ESP8266 SDK is not installed"
    if [ -n "$refusal" ]; then
        echo "$name|refused: $refusal|"
        return
    fi
    if grep -q 'Error' "$dir/compile.log"; then
        echo "$name|build failed|$(grep -m1 'Error' "$dir/compile.log")"
        return
    fi
    local output status runner
    if [ "$kind" = "TQ, TQVM" ]; then
        runner=tqvmrun
        output=$("$TQVMRUN" "$dir/sweep.tqb" 2>"$dir/run.err")
        status=$?
    else
        # The simulator takes a chip's device name; a TQ model runs as its chip.
        local mcu=at$chip clock hex="$dir/sweep.hex"
        [ "$kind" = "AVR chip" ] && mcu=$name
        "$AVRSIM" -l "$mcu" || mcu=at$chip
        if ! "$AVRSIM" -l "$mcu"; then
            echo "$name|built|"
            return
        fi
        # A TQ model's image is its record file; the linked program is the work folder's.
        if [ ! -f "$hex" ]; then
            avr-objcopy -I binary -O ihex "$dir/work/sweep.bin" "$hex" 2>/dev/null
        fi
        clock=$CLOCK
        [ "$kind" != "AVR chip" ] && clock=$(sed -n 's/^F_CPU = //p' "$dir/work/sweep.mak")
        # The terminal listens at the console speed the program leaves at its default.
        local pin=()
        [ $console = pin ] && pin=(-p B1)
        runner=simavr
        output=$("$AVRSIM" -m "$mcu" -f "$clock" -b 19200 -c 200000000 "${pin[@]}" "$hex" \
            2>"$dir/run.err")
        status=$?
    fi
    output=$(printf '%s\n' "$output" | tr -d '\r' | grep -v '^Vandrel$')
    if [ $status -eq 0 ] && [ "$output" = "${!variant}" ]; then
        echo "$name|$runner|$([ $variant = small ] && echo "the smaller program")"
    else
        echo "$name|run failed|$runner: status $status, printed: $(echo "$output" | head -3 | tr '\n' ' ')$(head -c 200 "$dir/run.err" | tr '\n' ' ')"
    fi
}
export -f sweep_one

# The rows of the device table: name, kind, chip.
"$TABLE" | awk -F'|' 'NR > 3 && /^\|/ {
    gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3); gsub(/^ +| +$/, "", $4)
    print $2 "|" $3 "|" $4 }' > "$WORK/rows"
if [ $# -gt 0 ]; then
    for wanted in "$@"; do
        grep -i "^$wanted|" "$WORK/rows" || { echo "device-sweep: no device \"$wanted\"" >&2; exit 2; }
    done > "$WORK/wanted"
    mv "$WORK/wanted" "$WORK/rows"
fi

tr '\n' '\0' < "$WORK/rows" |
    xargs -0 -P "$JOBS" -I{} bash -c 'IFS="|" read -r n k c <<< "$1"; sweep_one "$n" "$k" "$c"' _ {} \
    > "$WORK/results"

# The table in the device table's order, then the summary.
printf '%-16s %-60s %s\n' device result detail
failed=0
while IFS='|' read -r name kind chip; do
    line=$(grep -m1 "^$name|" "$WORK/results")
    IFS='|' read -r _ result detail <<< "$line"
    printf '%-16s %-60s %s\n' "$name" "$result" "$detail"
    case "$result" in
    tqvmrun | simavr | built | refused:*) ;;
    *) failed=$((failed + 1)) ;;
    esac
    echo "$name $result" >> "$WORK/summary"
done < "$WORK/rows"
count() { grep -c "$1" "$WORK/summary"; }
echo "device-sweep: $(wc -l < "$WORK/rows") devices: $(count ' tqvmrun$') ran in tqvmrun," \
    "$(count ' simavr$') in simavr, $(count ' built$') built only," \
    "$(count ' refused') refused, $failed failed"

status=0
[ $failed -eq 0 ] || status=1
if [ -n "$CHECK" ]; then
    # Each device swept against its line of the file.
    if ! awk 'NR == FNR { want[$1] = $0; next }
              want[$1] != $0 { print "  expected: " want[$1] "\n  found:    " $0; bad = 1 }
              END { exit bad }' "$CHECK" "$WORK/summary" > "$WORK/diff"; then
        echo "device-sweep: the results differ from $CHECK:" >&2
        cat "$WORK/diff" >&2
        status=1
    fi
fi
[ -n "$WRITE" ] && cp "$WORK/summary" "$WRITE"
exit $status
