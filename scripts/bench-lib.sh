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
    bench_run "$check" "$VANDREL" "$@"
}

# bench_run CHECK PROGRAM ARGUMENT...: the same for any program (a peer of the compiler).
bench_run() {
    best=""
    for run in 1 2 3; do
        figures=$(bench_once "$@") || return 1
        best=$(bench_faster "$best" "$figures")
    done
    echo "$best"
}

# bench_once CHECK PROGRAM ARGUMENT...: one run, as bench_run makes them; prints its
# milliseconds and peak kilobytes.
bench_once() {
    check=$1
    shift
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$WORK/rss" "$@" >"$WORK/messages" 2>&1
    status=$?
    end=$(date +%s%N)
    if ! "$check" "$status"; then
        echo "$BENCH: $* did not run as it should:" >&2
        cat "$WORK/messages" >&2
        return 1
    fi
    echo "$(( (end - start) / 1000000 )) $(tail -n 1 "$WORK/rss")"
}

# bench_faster "MS KB" "MS KB": the figures of the faster run; the first may be empty.
bench_faster() {
    if [ -z "$1" ] || [ "${2%% *}" -lt "${1%% *}" ]; then
        echo "$2"
    else
        echo "$1"
    fi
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

# bench_program_c N: the program of bench_program N written in C, as a peer's front end
# reads it (16-bit integers, the same names, statements and calls).
bench_program_c() {
    awk -v blocks="$1" 'BEGIN {
        print "#include <stdint.h>"
        print "#include <stdbool.h>"
        print "#include <string.h>"
        print "extern void print(const char *text);"
        print "enum Mode { Idle, Busy = 4 };"
        print ""
        for (b = 0; b < blocks; b++) {
            printf "static int16_t table%d[10];\n", b
            printf "static const int16_t Limit%d = %d;\n", b, b % 100 + 1
            printf "static int16_t count%d;\n", b
            printf "static enum Mode state%d;\n", b
            print  ""
            printf "static void Adjust%d(int16_t d) {\n", b
            printf "    count%d = count%d + d;\n", b, b
            print  "}"
            print  ""
            printf "static void Scale%d(int16_t a, int16_t w) {\n", b
            print  "    int16_t i, total;"
            print  "    total = w;"
            print  "    i = 1;"
            print  "    while (i <= 10) {"
            printf "        total = total + table%d[i - 1] * a / 3 - (i %% 4);\n", b
            print  "        if (total > 1000) {"
            print  "            break;"
            print  "        } else if (total < -1000) {"
            print  "            total = -total;"
            print  "        } else {"
            printf "            Adjust%d(1);\n", b
            print  "        }"
            print  "        i = i + 2;"
            print  "    }"
            print  "    switch (a) {"
            print  "    case 1: case 2:"
            print  "        total = total + w;"
            print  "        break;"
            print  "    case 3 ... 9:"
            print  "        total = total * 2;"
            print  "        break;"
            print  "    case 50 ... 99:"
            printf "        state%d = Busy;\n", b
            print  "        break;"
            print  "    }"
            print  "    while (total > 0) {"
            printf "        total = total - Limit%d;\n", b
            print  "    }"
            printf "    table%d[1] = total & 0xFF;\n", b
            print  "}"
            print  ""
            printf "static void Step%d(int16_t n) {\n", b
            print  "    char s[32];"
            print  "    bool ok;"
            print  "    if (n > 0) {"
            printf "        Scale%d(n, %d);\n", b, b % 1000
            if (b > 0)
                printf "        Scale%d(n - 1, table%d[1]);\n", b - 1, b
            else
                printf "        Scale%d(n - 1, 0);\n", b
            printf "        Step%d(n - 1);\n", b
            print  "    }"
            printf "    ok = (count%d & 3) == 3 || state%d == Idle;\n", b, b
            print  "    if (ok && !(n == 2)) {"
            print  "        strcpy(s, \"step \");"
            printf "        strcat(s, \"%d\");\n", b
            print  "        print(s);"
            print  "    }"
            print  "}"
            print  ""
        }
        print "int main(void) {"
        for (b = 0; b < blocks; b++) printf "    Step%d(2);\n", b
        print "    print(\"done\");"
        print "    return 0;"
        print "}"
    }'
}

# bench_program_lua N: the same program in Lua (globals: a chunk holds at most 200 locals).
bench_program_lua() {
    awk -v blocks="$1" 'BEGIN {
        print "Idle, Busy = 0, 4"
        print ""
        for (b = 0; b < blocks; b++) {
            printf "table%d = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}\n", b
            printf "Limit%d = %d\n", b, b % 100 + 1
            printf "count%d = 0\n", b
            printf "state%d = Idle\n", b
            print  ""
            printf "function Adjust%d(d)\n", b
            printf "    count%d = count%d + d\n", b, b
            print  "end"
            print  ""
            printf "function Scale%d(a, w)\n", b
            print  "    local i, total"
            print  "    total = w"
            print  "    i = 1"
            print  "    while i <= 10 do"
            printf "        total = total + table%d[i] * a // 3 - (i %% 4)\n", b
            print  "        if total > 1000 then"
            print  "            break"
            print  "        elseif total < -1000 then"
            print  "            total = -total"
            print  "        else"
            printf "            Adjust%d(1)\n", b
            print  "        end"
            print  "        i = i + 2"
            print  "    end"
            print  "    if a == 1 or a == 2 then"
            print  "        total = total + w"
            print  "    elseif a >= 3 and a <= 9 then"
            print  "        total = total * 2"
            print  "    elseif a >= 50 and a <= 99 then"
            printf "        state%d = Busy\n", b
            print  "    end"
            print  "    while total > 0 do"
            printf "        total = total - Limit%d\n", b
            print  "    end"
            printf "    table%d[2] = total & 0xFF\n", b
            print  "end"
            print  ""
            printf "function Step%d(n)\n", b
            print  "    local s, ok"
            print  "    if n > 0 then"
            printf "        Scale%d(n, %d)\n", b, b % 1000
            if (b > 0)
                printf "        Scale%d(n - 1, table%d[2])\n", b - 1, b
            else
                printf "        Scale%d(n - 1, 0)\n", b
            printf "        Step%d(n - 1)\n", b
            print  "    end"
            printf "    ok = (count%d & 3) == 3 or state%d == Idle\n", b, b
            print  "    if ok and not (n == 2) then"
            printf "        s = \"step \" .. \"%d\"\n", b
            print  "        print(s)"
            print  "    end"
            print  "end"
            print  ""
        }
        print "function Main()"
        for (b = 0; b < blocks; b++) printf "    Step%d(2)\n", b
        print "    print(\"done\")"
        print "end"
    }'
}
