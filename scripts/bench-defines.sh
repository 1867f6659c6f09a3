#!/bin/sh
# Measures what #define lines of an option file with conditional lines cost as their
# number grows: generates response files of several sizes (names in a scrambled order,
# integer, text and computed values, a quarter of them undefined again newest first,
# each file ending in #if lines that read some of them), reads each with
# `vandrel --args=` (best of three runs) and prints the time and the peak memory per
# definition. Definitions that cost a fixed amount each keep both
# figures about level from the smallest file to the largest.
# Usage: scripts/bench-defines.sh [build-dir] [definitions...]
#        (default: build, 8000 16000 32000 64000 128000)
. "$(dirname "$0")/bench-lib.sh"
bench_start bench-defines "8000 16000 32000 64000 128000" "$@"

# A response file of N definitions; the last lines check four of them, so that a
# file read wrong names an option that does not exist.
generate() {
    awk -v n="$1" 'BEGIN {
        print "#!allow-conditionals"
        for (i = 0; i < n; i++) {
            k = (i * 7919) % n
            if (k % 3 == 0)
                printf "#define Setting%d = %d\n", k, k
            else if (k % 3 == 1)
                printf "#define Setting%d = \"text %d\"\n", k, k
            else
                printf "#define Setting%d = (%d * 4 + 1) \\ 2\n", k, k
        }
        for (k = n - 1; k >= 0; k--)
            if (k % 4 == 3)
                printf "#undef Setting%d\n", k
        if (n > 0) {
            print "#if Setting0 = 0 And Setting1 = \"text 1\" And Setting2 = 4 And Not Defined(Setting3)"
            print "#else"
            print "--definitions-read-wrong"
            print "#endif"
        }
    }'
}

# A file read right leaves the run without a module, and says only that.
read_right() {
    [ "$1" -eq 1 ] && [ "$(cat "$WORK/messages")" = "No modules processed." ]
}

generate 0 >"$WORK/empty.txt"
figures=$(bench_best read_right --args="$WORK/empty.txt") || exit 1
set -- $figures
BASE_KB=$2
printf "%12s %10s %14s %12s %14s\n" definitions ms "us/definition" "peak KB" "bytes/definition"
for n in $SIZES; do
    args="$WORK/defs$n.txt"
    generate "$n" >"$args"
    figures=$(bench_best read_right --args="$args") || exit 1
    set -- $figures
    awk -v n="$n" -v ms="$1" -v kb="$2" -v base="$BASE_KB" 'BEGIN {
        printf "%12d %10d %14.2f %12d %14.0f\n", n, ms, ms * 1000 / n, kb, (kb - base) * 1024 / n
    }'
done
