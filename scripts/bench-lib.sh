# What the benchmark scripts share; they source this file.

# bench_start NAME DEFAULT-SIZES [BUILD-DIR [SIZE...]]: the build folder ($BUILD, build
# when none is named), its compiler, the sizes to measure ($SIZES) and a work folder
# ($WORK) removed when the script ends.
bench_start() {
    BENCH=$1
    default_sizes=$2
    shift 2
    BUILD=${1:-build}
    [ $# -gt 0 ] && shift
    SIZES=${*:-$default_sizes}
    VANDREL="$BUILD/bin/vandrel"
    if [ ! -x "$VANDREL" ]; then
        echo "$BENCH: $VANDREL not found (build it with 'make build')" >&2
        exit 1
    fi
    if [ ! -x /usr/bin/time ]; then
        echo "$BENCH: /usr/bin/time not found (install the package 'time')" >&2
        exit 1
    fi
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$BENCH.XXXXXX") || exit 1
    trap 'rm -rf "$WORK"' EXIT INT TERM
}

# bench_best CHECK ARGUMENT...: runs the compiler with the arguments three times, its
# messages going to $WORK/messages, and prints the milliseconds and the peak kilobytes
# of the fastest run. CHECK names a function that is given the exit status and says
# whether the run went as it should; when one did not, its messages are shown and the
# result is 1.
bench_best() {
    check=$1
    shift
    best=""
    for run in 1 2 3; do
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$WORK/rss" "$VANDREL" "$@" >"$WORK/messages" 2>&1
        status=$?
        end=$(date +%s%N)
        if ! "$check" "$status"; then
            echo "$BENCH: vandrel $* did not run as it should:" >&2
            cat "$WORK/messages" >&2
            return 1
        fi
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then
            best=$ms
            rss=$(tail -n 1 "$WORK/rss")
        fi
    done
    echo "$best $rss"
}

# bench_program N: a program of N blocks of BENCH_BLOCK_LINES lines each (module
# variables and arrays, constants, an enumeration, procedures with parameters and local
# variables, loops, If/ElseIf/Else, Select Case, calls and recursion, integer, Boolean and
# string expressions). Each block declares its own names and calls into the block before
# it, and Main calls every block, so that every procedure is compiled and placed.
BENCH_BLOCK_LINES=53
bench_program() {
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
