#!/bin/sh
# Compiles every program of testing/programs with two compilers (a reference build and the
# build under test) and compares what they write: the image, the map, the listing, the
# messages and the exit status, byte for byte. A change that only makes the compiler faster
# or smaller must leave all of them as they were.
# Usage: scripts/compare-outputs.sh REFERENCE-VANDREL VANDREL [PROGRAM...]
#        (default: every testing/programs/*/*.bas; JOBS=n runs n programs at once, 4 by default)
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 REFERENCE-VANDREL VANDREL [PROGRAM...]" >&2
    exit 2
fi
REF=$(realpath "$1") || exit 2
NEW=$(realpath "$2") || exit 2
shift 2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$ROOT"/testing/programs/*/*.bas
if [ -z "${COMPARE_ONE:-}" ]; then
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/compare-outputs.XXXXXX") || exit 1
    trap 'rm -rf "$WORK"' EXIT
    trap 'exit 1' INT TERM
fi

. "$ROOT/scripts/program-lib.sh"

# without_dates FILE: the file without the time it was written, which alone may differ: a
# map's and a C file's date line, and an archive's member dates (its names and contents
# are kept).
without_dates() {
    [ -f "$1" ] || return 0
    if [ "$(head -c 7 "$1")" = '!<arch>' ]; then
        { ar t "$1" && ar p "$1"; } >"$1.members" && mv "$1.members" "$1"
    elif grep -Iq . "$1"; then
        sed -i '/^Compiled: /d; /^\/\/ Generated: /d' "$1"
    fi
}

# compare_one PROGRAM: prints "same" or the differences of one program.
compare_one() {
    program=$(realpath "$1")
    name=$(echo "$program" | sed "s|^$ROOT/||; s|/|_|g")
    # Both compile in the same folder, which the listing names, one after the other.
    compile_one "$REF" "$WORK/$name/out" "$program"
    mv "$WORK/$name/out" "$WORK/$name/ref"
    compile_one "$NEW" "$WORK/$name/out" "$program"
    mv "$WORK/$name/out" "$WORK/$name/new"
    for side in ref new; do
        # A library's CRC covers its archive, dates and all: its members are compared.
        if [ "$(head -c 7 "$WORK/$name/$side/out.tqb" 2>/dev/null)" = '!<arch>' ]; then
            sed -i 's/CRC:&H[0-9a-f]*/CRC:-/' "$WORK/$name/$side/out.map"
        fi
        for output in "$WORK/$name/$side"/*; do
            without_dates "$output"
        done
    done
    if diff -r "$WORK/$name/ref" "$WORK/$name/new" >"$WORK/$name.diff" 2>&1; then
        echo "same: $program"
    else
        echo "DIFFERENT: $program"
        head -n 20 "$WORK/$name.diff" | sed 's/^/    /'
    fi
    rm -rf "${WORK:?}/$name"
}

# Each program runs in a child of this script (COMPARE_ONE=1), several at a time.
if [ "${COMPARE_ONE:-}" = 1 ]; then
    compare_one "$1"
    exit 0
fi
export REF NEW ROOT WORK
for program in "$@"; do printf '%s\n' "$program"; done |
    COMPARE_ONE=1 xargs -P "${JOBS:-4}" -I{} sh "$0" "$REF" "$NEW" {} >"$WORK/results"
if grep -q '^DIFFERENT' "$WORK/results"; then
    grep -v '^same: ' "$WORK/results"
    echo "$(grep -c '^DIFFERENT' "$WORK/results") of $# programs differ" >&2
    exit 1
fi
# A run that was stopped, or a program that was never compared, is no agreement.
compared=$(grep -c '^same: ' "$WORK/results" 2>/dev/null)
if [ "${compared:-0}" -ne $# ]; then
    echo "only ${compared:-0} of $# programs were compared" >&2
    exit 1
fi
echo "all $# programs: the same images, maps, listings, messages and exit status"
