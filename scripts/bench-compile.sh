#!/bin/sh
# Measures how a whole compile grows with the program: generates programs of several
# sizes (bench_program of bench-lib.sh), compiles each to a .tqb with its map (best of
# three runs), and prints the lines compiled per second and the peak memory. A compile
# that grows linearly keeps both the rate and the memory per line about level from the
# smallest program to the largest.
# A program of 100,000 lines needs far more code and RAM than any device holds, so the
# device's code and RAM limits are lifted: the figures are the compiler's, not a device's.
# Usage: scripts/bench-compile.sh [build-dir] [lines...]
#        (default: build, 1000 3000 10000 30000 100000)
. "$(dirname "$0")/bench-lib.sh"
bench_start bench-compile "1000 3000 10000 30000 100000" "$@"

# A compile that went right ends with status 0 and an image.
compiled() {
    [ "$1" -eq 0 ] && [ -s "$WORK/out.tqb" ]
}

printf "%10s %10s %14s %12s %14s\n" lines ms "lines/second" "peak KB" "bytes/line"
for lines in $SIZES; do
    blocks=$(( (lines + BENCH_BLOCK_LINES - 1) / BENCH_BLOCK_LINES ))
    src="$WORK/bench$lines.bas"
    bench_program "$blocks" >"$src"
    n=$(wc -l <"$src")
    figures=$(bench_best compiled --code-limit=64M --ram-size=0x4000000 --out="$WORK/out.tqb" \
        --map="$WORK/out.map" "$src") || exit 1
    set -- $figures
    awk -v n="$n" -v ms="$1" -v kb="$2" 'BEGIN {
        printf "%10d %10d %14.0f %12d %14.0f\n", n, ms, n * 1000 / (ms > 0 ? ms : 1), kb,
               kb * 1024 / n
    }'
done
