#!/bin/sh
# Shows what the tool chain can do so far: the sample programs for the default target,
# then the smaller programs' own usage texts.
BUILD=${1:-build}
BIN="$BUILD/bin"
status=0

if [ -x "$BIN/vandrel" ]; then
    for src in examples/*.bas; do
        echo "== vandrel $src"
        "$BIN/vandrel" "$src" || status=1
    done
fi
for prog in mavrin ravlet vandrel-xml; do
    if [ -x "$BIN/$prog" ]; then
        echo "== $prog"
        "$BIN/$prog" 2>&1 | head -n 20
    fi
done
exit $status
