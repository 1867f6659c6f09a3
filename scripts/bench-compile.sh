#!/bin/sh
# Measures how a whole compile grows with the program: generates programs of several
# sizes from one block of declarations and procedures (module variables and arrays,
# constants, an enumeration, procedures with parameters and local variables,
# loops, If/ElseIf/Else, Select Case, calls and recursion, integer, Boolean and string
# expressions), compiles each to a .tqb with its map (best of three runs), and prints
# the lines compiled per second and the peak memory. A compile that grows linearly
# keeps both the rate and the memory per line about level from the smallest program to
# the largest.
# A program of 100,000 lines needs far more code and RAM than any device holds, so the
# device's code and RAM limits are lifted: the figures are the compiler's, not a device's.
# Usage: scripts/bench-compile.sh [build-dir] [lines...]
#        (default: build, 1000 3000 10000 30000 100000)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
SIZES=${*:-1000 3000 10000 30000 100000}
VANDREL="$BUILD/bin/vandrel"
if [ ! -x "$VANDREL" ]; then
    echo "bench-compile: $VANDREL not found (build it with 'make build')" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "bench-compile: /usr/bin/time not found (install the package 'time')" >&2
    exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench-compile.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT INT TERM
BLOCK_LINES=53

# A program of N blocks; each block declares its own names and calls into the block
# before it, and Main calls every block, so that every procedure is compiled and placed.
generate() {
    awk -v blocks="$1" 'BEGIN {
        print "Option Explicit"
        print ""
        print "Public Enum Mode"
        print "    Idle"
        print "    Busy = 4"
        print "End Enum"
        print ""
        for (b = 0; b < blocks; b++) {
            printf "Private table%d(1 To 10) As Integer\n", b
            printf "Public Const Limit%d As Integer = %d\n", b, b % 100 + 1
            printf "Private count%d As Integer\n", b
            printf "Private state%d As Mode\n", b
            print  ""
            printf "Private Sub Adjust%d(ByVal d As Integer)\n", b
            printf "    count%d = count%d + d\n", b, b
            print  "End Sub"
            print  ""
            printf "Private Sub Scale%d(ByVal a As Integer, ByVal w As Integer)\n", b
            print  "    Dim i As Integer, total As Integer"
            print  "    total = w"
            print  "    i = 1"
            print  "    Do While i <= 10"
            printf "        total = total + table%d(i) * a \\ 3 - (i Mod 4)\n", b
            print  "        If total > 1000 Then"
            print  "            Exit Do"
            print  "        ElseIf total < -1000 Then"
            print  "            total = -total"
            print  "        Else"
            printf "            Call Adjust%d(1)\n", b
            print  "        End If"
            print  "        i = i + 2"
            print  "    Loop"
            print  "    Select Case a"
            print  "    Case 1, 2"
            print  "        total = total + w"
            print  "    Case 3 To 9"
            print  "        total = total * 2"
            print  "    Case 50 To 99"
            printf "        state%d = Busy\n", b
            print  "    End Select"
            print  "    Do While total > 0"
            printf "        total = total - Limit%d\n", b
            print  "    Loop"
            printf "    table%d(2) = total And &HFF\n", b
            print  "End Sub"
            print  ""
            printf "Private Sub Step%d(ByVal n As Integer)\n", b
            print  "    Dim s As String, ok As Boolean"
            print  "    If n > 0 Then"
            printf "        Call Scale%d(n, %d)\n", b, b % 1000
            if (b > 0)
                printf "        Call Scale%d(n - 1, table%d(2))\n", b - 1, b
            else
                printf "        Call Scale%d(n - 1, 0)\n", b
            printf "        Call Step%d(n - 1)\n", b
            print  "    End If"
            printf "    ok = (count%d And 3) = 3 Or state%d = Idle\n", b, b
            print  "    If ok And Not (n = 2) Then"
            printf "        s = \"step \" & \"%d\"\n", b
            print  "        Debug.Print s"
            print  "    End If"
            print  "End Sub"
            print  ""
        }
        print "Public Sub Main()"
        for (b = 0; b < blocks; b++) printf "    Call Step%d(2)\n", b
        print "    Debug.Print \"done\""
        print "End Sub"
    }'
}

# Milliseconds and peak kilobytes of the fastest of three runs.
measure() {
    best=""
    for run in 1 2 3; do
        rm -f "$WORK/out.tqb" "$WORK/out.map"
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$WORK/rss" "$VANDREL" --code-limit=64M --ram-size=0x4000000 \
            --out="$WORK/out.tqb" --map="$WORK/out.map" "$1" >"$WORK/messages" 2>&1
        status=$?
        end=$(date +%s%N)
        if [ $status -ne 0 ] || [ ! -s "$WORK/out.tqb" ]; then
            echo "bench-compile: $1 did not compile without a message:" >&2
            cat "$WORK/messages" >&2
            exit 1
        fi
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then
            best=$ms
            rss=$(tail -n 1 "$WORK/rss")
        fi
    done
    echo "$best $rss"
}

printf "%10s %10s %14s %12s %14s\n" lines ms "lines/second" "peak KB" "bytes/line"
for lines in $SIZES; do
    blocks=$(( (lines + BLOCK_LINES - 1) / BLOCK_LINES ))
    src="$WORK/bench$lines.bas"
    generate "$blocks" >"$src"
    n=$(wc -l <"$src")
    figures=$(measure "$src") || exit 1
    set -- $figures
    awk -v n="$n" -v ms="$1" -v kb="$2" 'BEGIN {
        printf "%10d %10d %14.0f %12d %14.0f\n", n, ms, n * 1000 / (ms > 0 ? ms : 1), kb,
               kb * 1024 / n
    }'
done
