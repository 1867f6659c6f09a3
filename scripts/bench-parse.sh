#!/bin/sh
# Measures how the time to read and check a module grows with its length: generates
# modules of several sizes (bench_program of bench-lib.sh), reads each with --no-code
# (best of three runs) and prints the time per thousand lines. A parser that
# grows linearly keeps that figure about level from the smallest module to the largest.
# Usage: scripts/bench-parse.sh [build-dir] [blocks...]   (default: build, 250 500 1000 2000)
. "$(dirname "$0")/bench-lib.sh"
bench_start bench-parse "250 500 1000 2000" "$@"

parsed() {
    [ "$1" -eq 0 ]
}

printf "%10s %10s %16s\n" lines ms "ms/1000 lines"
for blocks in $SIZES; do
    src="$WORK/bench$blocks.bas"
    bench_program "$blocks" >"$src"
    lines=$(wc -l <"$src")
    figures=$(bench_best parsed --no-code "$src") || exit 1
    set -- $figures
    ms=$1
    awk -v l="$lines" -v m="$ms" 'BEGIN { printf "%10d %10d %16.2f\n", l, m, m * 1000 / l }'
done
