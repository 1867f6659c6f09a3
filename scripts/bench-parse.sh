#!/bin/sh
# Measures how the time to read a module grows with its length: generates modules of
# several sizes from one block of declarations and statements, parses each with
# --no-code (best of three runs) and prints the time per thousand lines. A parser that
# grows linearly keeps that figure about level from the smallest module to the largest.
# Usage: scripts/bench-parse.sh [build-dir] [blocks...]   (default: build, 250 500 1000 2000)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
SIZES=${*:-250 500 1000 2000}
VANDREL="$BUILD/bin/vandrel"
if [ ! -x "$VANDREL" ]; then
    echo "bench-parse: $VANDREL not found (build it with 'make build')" >&2
    exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench-parse.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT INT TERM

# One module of N blocks; each block declares its own names, so the symbol tables grow
# with the module as they would in a real program.
generate() {
    awk -v blocks="$1" 'BEGIN {
        print "Option Explicit"
        print "Public Structure Point"
        print "    Dim x As Integer"
        print "    Dim y As Integer"
        print "End Structure"
        print "Public Enum Mode"
        print "    Idle"
        print "    Busy = 4"
        print "End Enum"
        for (b = 0; b < blocks; b++) {
            printf "Dim table%d(10) As Integer\n", b
            printf "Public Const Limit%d As Integer = %d\n", b, b % 100
            printf "Public Function Scale%d(ByVal a As Integer, ByRef p As Point) As Integer\n", b
            print  "    Dim i As Integer, total As Long"
            print  "    For i = 1 To 10 Step 2"
            printf "        total = total + table%d(i) * a \\ 3 - (i Mod 4)\n", b
            print  "        If total > 1000 Then"
            print  "            Exit For"
            print  "        ElseIf total < -1000 Then"
            print  "            total = -total"
            print  "        Else"
            print  "            p.x = p.x + 1"
            print  "        End If"
            print  "    Next i"
            print  "    Dim state As Mode = Busy"
            print  "    Select Case a"
            print  "    Case 1, 2"
            print  "        p.y = 0"
            print  "    Case 3 To 9"
            print  "        p.y = a ^ 2"
            print  "    Case Else"
            print  "        Do While p.y > 0"
            print  "            p.y = p.y - 1"
            print  "        Loop"
            print  "    End Select"
            printf "    Scale%d = CInt(total) And &HFF\n", b
            print  "End Function"
        }
        print "Public Sub Main()"
        print "End Sub"
    }'
}

# Milliseconds of the fastest of three runs.
best_time() {
    best=""
    for run in 1 2 3; do
        start=$(date +%s%N)
        "$VANDREL" --no-code "$1" >/dev/null 2>&1
        status=$?
        end=$(date +%s%N)
        if [ $status -ne 0 ]; then
            echo "bench-parse: $1 did not parse without a message:" >&2
            "$VANDREL" --no-code "$1" >&2
            exit 1
        fi
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

printf "%10s %10s %16s\n" lines ms "ms/1000 lines"
for blocks in $SIZES; do
    src="$WORK/bench$blocks.bas"
    generate "$blocks" >"$src"
    lines=$(wc -l <"$src")
    ms=$(best_time "$src")
    awk -v l="$lines" -v m="$ms" 'BEGIN { printf "%10d %10d %16.2f\n", l, m, m * 1000 / l }'
done
