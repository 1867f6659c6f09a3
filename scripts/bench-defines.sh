#!/bin/sh
# Measures what #define lines of an option file with conditional lines cost as their
# number grows: generates response files of several sizes (names in a scrambled order,
# integer, text and computed values, a quarter of them undefined again newest first,
# each file ending in #if lines that read some of them), reads each with `vandrel --args=` (best of three runs) and prints the time and
# the peak memory per definition. Definitions that cost a fixed amount each keep both
# figures about level from the smallest file to the largest.
# Usage: scripts/bench-defines.sh [build-dir] [definitions...]
#        (default: build, 8000 16000 32000 64000 128000)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
SIZES=${*:-8000 16000 32000 64000 128000}
VANDREL="$BUILD/bin/vandrel"
if [ ! -x "$VANDREL" ]; then
    echo "bench-defines: $VANDREL not found (build it with 'make build')" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "bench-defines: /usr/bin/time not found (install the package 'time')" >&2
    exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench-defines.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT INT TERM

# A response file of N definitions; the last lines check three of them, so that a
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

# Milliseconds and peak kilobytes of the fastest of three runs.
measure() {
    best=""
    for run in 1 2 3; do
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$WORK/rss" "$VANDREL" --args="$1" >"$WORK/out" 2>&1
        end=$(date +%s%N)
        if grep -qv "No modules processed" "$WORK/out"; then
            echo "bench-defines: $1 was not read without a message:" >&2
            cat "$WORK/out" >&2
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

generate 0 >"$WORK/empty.txt"
set -- $(measure "$WORK/empty.txt")
BASE_KB=$2
printf "%12s %10s %14s %12s %14s\n" definitions ms "us/definition" "peak KB" "bytes/definition"
for n in $SIZES; do
    args="$WORK/defs$n.txt"
    generate "$n" >"$args"
    set -- $(measure "$args")
    awk -v n="$n" -v ms="$1" -v kb="$2" -v base="$BASE_KB" 'BEGIN {
        printf "%12d %10d %14.2f %12d %14.0f\n", n, ms, ms * 1000 / n, kb, (kb - base) * 1024 / n
    }'
done
