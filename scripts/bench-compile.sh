#!/bin/sh
# Measures how a whole compile grows with the program, beside a C front end reading the
# same program: generates programs of several sizes (bench_program of bench-lib.sh) and
# the same programs in C (and in Lua), compiles each to a .tqb with its map, runs
# `avr-gcc -O0 -fsyntax-only` on the C (and `luac -p` on the Lua, where luac is installed),
# the fastest of five runs each with the sides taking turns, and prints the lines per
# second and the peak memory of each, with the ratio of the times (above 1: vandrel is
# faster). A compile that grows linearly keeps the rate and the memory per line about level
# from the smallest program to the largest.
# A program of 100,000 lines needs far more code and RAM than any device holds, so the
# device's code and RAM limits are lifted: the figures are the compiler's, not a device's.
# A TQVM image holds no more than 64 KB of code: a larger program is refused once its code
# is generated and placed, and its compile counts without the writing of image and map.
# A second table times shapes that generated code takes to extremes, each at sizes that
# double (SHAPE_SIZES, default 2000 4000 8000 16000), with the growth of the time per
# doubling (2.0 for a compile that grows linearly, 4.0 for one that grows with the square):
#   select  one Select Case with n arms
#   elseif  one If with n ElseIf clauses
#   exits   a Do loop that n Exit Do statements leave
#   gotos   n GoTo statements to one label
#   globals n module variables, each set and read in one procedure
#   chain   n statements x = x * i + 1 in one procedure, x and i known constants
#   sum     one assignment of a sum of n terms, continued over n lines
#   terms   one assignment of a sum of n variables, continued over n lines
#   products one assignment of a sum of n products of two variables, continued over n lines
#   negated one assignment of a sum of n negated variables, continued over n lines
#   or      one assignment of an Or of n comparisons, continued over n lines
#   not     one assignment x = Not i + Not i + ..., continued over n lines: each Not takes
#           the rest of the sum, so that the tree nests n deep
#           (a logical line is continued only while shorter than 64,511 characters: sizes of
#           10,000 and more are left out of sum and terms, of 9,000 and more out of
#           products and negated, of 4,000 and more out of or; past 3,300 the nesting of
#           not passes the parser's limit)
#   calls   n procedures, each calling the next
#   callees one procedure calling n different routines, Subs and Functions by turns
#   indexes one read through n nested indexes, x = a(a(...a(1)...))
#   fors    n nested For loops, each with its own variable
#   structs n structure types, each holding the one before, and a variable of the last
# The shapes that the language itself bounds run at sizes of their own: indexes at 250,
# 500, 1000 and 2000, fors at 31, 62, 125 and 250 (the nesting of
# blocks stops at 256), structs at 125, 250, 500 and 1000. SHAPE_SIZES, when given, serves
# every shape.
# SHAPES names the shapes to time (all by default; "none" skips the table).
# INSTRUCTIONS=1 (valgrind installed) adds the millions of instructions of one compile of
# each, counted by callgrind, for TQ and for the ATmega328P (the compiler's own, not the C
# compiler's that builds the native image), with their growth per doubling: unlike times,
# the counts do not change with the load of the machine.
# Usage: scripts/bench-compile.sh [build-dir] [lines...]
#        (default: build, 1000 4000 16000 64000)
. "$(dirname "$0")/bench-lib.sh"
bench_start bench-compile "1000 4000 16000 64000" "$@"
if ! command -v avr-gcc >/dev/null; then
    echo "bench-compile: avr-gcc not found (install the package gcc-avr)" >&2
    exit 1
fi
LUAC=$(command -v luac || command -v luac5.4 || command -v luac5.3 || true)

# A compile that went right ends with status 0 and an image, or only past what an image
# holds; a peer with status 0.
compiled() {
    { [ "$1" -eq 0 ] && [ -s "$WORK/out.tqb" ]; } || past_image "$1"
}
past_image() {
    [ "$1" -eq 1 ] && [ "$(grep -c -v -e "exceeding the TQVM image limit" -e "Warning" \
        "$WORK/messages")" -eq 0 ]
}
succeeded() {
    [ "$1" -eq 0 ]
}

printf "%8s | %8s %9s %9s %7s | %8s %9s %9s %6s" lines "ms" "lines/s" "peak KB" "B/line" \
    "gcc ms" "lines/s" "peak KB" ratio
[ -n "$LUAC" ] && printf " | %8s %9s %6s" "luac ms" "peak KB" ratio
printf "\n"
for lines in $SIZES; do
    blocks=$(( (lines + BENCH_BLOCK_LINES - 1) / BENCH_BLOCK_LINES ))
    src="$WORK/bench$lines.bas"
    bench_program "$blocks" >"$src"
    bench_program_c "$blocks" >"$WORK/bench$lines.c"
    [ -n "$LUAC" ] && bench_program_lua "$blocks" >"$WORK/bench$lines.lua"
    n=$(wc -l <"$src")
    # The two sides run by turns, so that a busy spell of the machine falls on both.
    mine="" gcc="" lua=""
    for run in 1 2 3 4 5; do
        figures=$(bench_once compiled "$VANDREL" --code-limit=64M --ram-size=0x4000000 \
            --out="$WORK/out.tqb" --map="$WORK/out.map" "$src") || exit 1
        mine=$(bench_faster "$mine" "$figures")
        figures=$(bench_once succeeded avr-gcc -mmcu=atmega328p -O0 -fsyntax-only \
            "$WORK/bench$lines.c") || exit 1
        gcc=$(bench_faster "$gcc" "$figures")
        if [ -n "$LUAC" ]; then
            figures=$(bench_once succeeded "$LUAC" -p "$WORK/bench$lines.lua") || exit 1
            lua=$(bench_faster "$lua" "$figures")
        fi
    done
    echo "$n $mine $gcc $lua" | awk '{
        n = $1; ms = ($2 > 0 ? $2 : 1); gms = ($4 > 0 ? $4 : 1)
        printf "%8d | %8d %9.0f %9d %7.0f | %8d %9.0f %9d %6.2f", n, $2, n * 1000 / ms, $3,
               $3 * 1024 / n, $4, n * 1000 / gms, $5, gms / ms
        if (NF > 5) printf " | %8d %9d %6.2f", $6, $7, ($6 > 0 ? $6 : 1) / ms
        printf "\n"
    }'
done

# The shapes: each program of size n on standard output.
shape_program() {
    awk -v shape="$1" -v n="$2" 'BEGIN {
        if (shape == "calls") {
            print "Public Sub Main()\n    Call Link0()\nEnd Sub"
            for (k = 0; k < n; k++) {
                printf "Private Sub Link%d()\n    Debug.Print \"%d\"\n", k, k
                if (k + 1 < n) printf "    Call Link%d()\n", k + 1
                print "End Sub"
            }
            exit
        }
        if (shape == "callees") {
            print "Public Sub Main()\n    Dim x As Long"
            for (k = 0; k < n; k++)
                printf(k % 2 ? "    x = x + Twice%d(x)\n" : "    Call Note%d()\n", k)
            print "    Debug.Print CStr(x)\nEnd Sub"
            for (k = 0; k < n; k++) {
                if (k % 2) printf "Private Function Twice%d(ByVal v As Long) As Long\n    Twice%d = v * 2\nEnd Function\n", k, k
                else printf "Private Sub Note%d()\n    Debug.Print \"%d\"\nEnd Sub\n", k, k
            }
            exit
        }
        if (shape == "structs") {
            print "Private Type Link0\n    v As Integer\nEnd Type"
            for (k = 1; k < n; k++)
                printf "Private Type Link%d\n    v As Integer\n    inner As Link%d\nEnd Type\n", k, k - 1
            printf "Private s As Link%d\n", n - 1
            print "Public Sub Main()\n    s.v = 3\n    Debug.Print CStr(s.v)\nEnd Sub"
            exit
        }
        if (shape == "fors") {
            print "Public Sub Main()\n    Dim x As Long"
            for (k = 0; k < n; k++) printf "    Dim v%d As Integer\n", k
            for (k = 0; k < n; k++) printf "    For v%d = 1 To 1\n", k
            print "    x = x + 1"
            for (k = 0; k < n; k++) print "    Next"
            print "    Debug.Print CStr(x)\nEnd Sub"
            exit
        }
        if (shape == "indexes") {
            print "Public Sub Main()\n    Dim a(1 To 5) As Integer, i As Integer, x As Integer"
            print "    For i = 1 To 5\n        a(i) = i Mod 5 + 1\n    Next"
            # A physical line holds 1,023 characters: the nest goes on over lines.
            printf "    x = "
            for (k = 1; k <= n; k++) printf(k % 100 || k == n ? "a(" : "a( _\n")
            printf "1"
            for (k = 1; k <= n; k++) printf(k % 100 || k == n ? ")" : ") _\n")
            print "\n    Debug.Print CStr(x)\nEnd Sub"
            exit
        }
        if (shape == "globals") {
            for (k = 0; k < n; k++) printf "Private g%d As Integer\n", k
            print "Public Sub Main()\n    Dim x As Integer, y As Integer\n    y = CInt(Timer)"
            for (k = 0; k < n; k++) printf "    g%d = y + %d\n    x = x + g%d\n", k, k % 100, k
            print "    Debug.Print CStr(x)\nEnd Sub"
            exit
        }
        # The sums of one term over continued lines, by shape.
        term["terms"] = "i"; term["products"] = "i*i"; term["negated"] = "-i"; term["not"] = "Not i"
        print "Public Sub Main()"
        print "    Dim x As Long, i As Long, y As Integer"
        if (shape == "select") {
            print "    y = CInt(Timer)"
            print "    Select Case y"
            for (k = 0; k < n; k++) printf "    Case %d\n        x = %d\n", k, k * 3
            print "    End Select"
        } else if (shape == "elseif") {
            print "    y = CInt(Timer)\n    If y = 0 Then\n        x = 0"
            for (k = 1; k < n; k++) printf "    ElseIf y = %d Then\n        x = %d\n", k, k * 3
            print "    End If"
        } else if (shape == "exits") {
            print "    y = CInt(Timer)\n    Do"
            for (k = 0; k < n; k++)
                printf "        If y = %d Then\n            x = %d\n            Exit Do\n        End If\n", k, k * 3
            print "        y = y - 1\n    Loop"
        } else if (shape == "gotos") {
            print "    y = CInt(Timer)"
            for (k = 0; k < n; k++)
                printf "    If y = %d Then\n        x = %d\n        GoTo Done\n    End If\n", k, k * 3
            print "Done:"
        } else if (shape == "chain") {
            print "    x = 1\n    i = 3"
            for (k = 0; k < n; k++) print "    x = x * i + 1"
        } else if (shape in term) {
            plus = shape == "products" ? "+" : "+ "
            printf "    i = CLng(Timer)\n    x = %s _\n", term[shape]
            for (k = 0; k < n; k++) printf "%s%s _\n", plus, term[shape]
            printf "%s%s\n", plus, term[shape]
        } else if (shape == "or") {
            print "    y = CInt(Timer)\n    x = CLng((y = 0) _"
            for (k = 1; k < n; k++) printf "Or (y = %d) _\n", k
            print "Or False)"
        } else {
            print "    x = CLng(Timer) _"
            for (k = 0; k < n; k++) print "+ 1 _"
            print "+ 1"
        }
        print "    Debug.Print CStr(x)"
        print "End Sub"
    }'
}

[ "${SHAPES:-}" = none ] && exit 0
if [ "${INSTRUCTIONS:-0}" = 1 ] && ! command -v valgrind >/dev/null; then
    echo "bench-compile: INSTRUCTIONS=1 needs valgrind (install the package valgrind)" >&2
    exit 1
fi
# instructions PROGRAM OPTION...: the millions of instructions of one compile. A native
# program too large for the chip (its flash, or a string table past 32 KB for the C
# compiler) is refused only once its C is written, a TQVM one past what an image holds once
# its code is placed: the count still covers all of the compiler's work.
instructions() {
    program=$1
    shift
    if ! valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" "$VANDREL" \
        --code-limit=64M --ram-size=0x4000000 "$@" "$program" >"$WORK/messages" 2>&1 &&
        ! grep -q -e "does not fit in the" -e "errors occurred in the back-end build" \
            -e "exceeding the TQVM image limit" "$WORK/messages"; then
        cat "$WORK/messages" >&2
        return 1
    fi
    sed -n 's/^summary: *//p' "$WORK/callgrind.out" | awk '{ printf "%.1f", $1 / 1e6 }'
}
echo
printf "%8s %8s | %8s %9s | %7s" shape n ms "peak KB" growth
[ "${INSTRUCTIONS:-0}" = 1 ] && printf " | %9s %7s | %9s %7s" "TQ Minstr" growth "AVR Minstr" growth
printf "\n"
# The longest continued line each shape takes: the sizes past it are left out.
longest() {
    case "$1" in
    sum | terms) echo 9999 ;;
    products | negated) echo 8999 ;;
    or) echo 3999 ;;
    not) echo 3299 ;;
    *) echo 999999999 ;;
    esac
}
# The sizes of a shape: its own, or SHAPE_SIZES, or the common ones.
sizes() {
    case "${SHAPE_SIZES:-}:$1" in
    :indexes) echo 250 500 1000 2000 ;;
    :fors) echo 31 62 125 250 ;;
    :structs) echo 125 250 500 1000 ;;
    :*) echo 2000 4000 8000 16000 ;;
    *) echo "$SHAPE_SIZES" ;;
    esac
}
for shape in ${SHAPES:-select elseif exits gotos globals chain sum terms products negated or not calls callees indexes fors structs}; do
    previous="" previousTq="" previousAvr=""
    for n in $(sizes "$shape"); do
        [ "$n" -gt "$(longest "$shape")" ] && continue
        shape_program "$shape" "$n" >"$WORK/$shape$n.bas"
        best=""
        for run in 1 2 3; do
            figures=$(bench_once compiled "$VANDREL" --code-limit=64M --ram-size=0x4000000 \
                --out="$WORK/out.tqb" --map="$WORK/out.map" "$WORK/$shape$n.bas") || exit 1
            best=$(bench_faster "$best" "$figures")
        done
        echo "$shape $n $best $previous" | awk '{
            printf "%8s %8d | %8d %9d | %7s", $1, $2, $3, $4,
                   (NF > 4 ? sprintf("%.2f", ($3 > 0 ? $3 : 1) / ($5 > 0 ? $5 : 1)) : "")
        }'
        previous=${best%% *}
        if [ "${INSTRUCTIONS:-0}" = 1 ]; then
            # A program that reads the clock is refused natively without the RTC.
            sed 's/CLng(Timer)/CLng(Register.PINB)/; s/CInt(Timer)/CInt(Register.PINB)/' \
                "$WORK/$shape$n.bas" >"$WORK/native$n.bas"
            tq=$(instructions "$WORK/$shape$n.bas" --out="$WORK/out.tqb") || exit 1
            avr=$(instructions "$WORK/native$n.bas" --target-device=ATmega328P \
                --device-parameter=clockFreq,16000000 --out="$WORK/out.hex") || exit 1
            echo "$tq $previousTq $avr $previousAvr" | awk '{
                growth = (NF > 2)
                printf " | %9.1f %7s | %9.1f %7s", $1, (growth ? sprintf("%.2f", $1 / $2) : ""),
                       (growth ? $3 : $2), (growth ? sprintf("%.2f", $3 / $4) : "")
            }'
            previousTq=$tq previousAvr=$avr
        fi
        printf "\n"
    done
done
