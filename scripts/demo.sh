#!/bin/sh
# Shows what the tool chain can do so far: the sample programs for the default target,
# then the smaller programs' own usage texts.
BUILD=${1:-build}
BIN="$BUILD/bin"
status=0

# The compiler: its usage, the default device's parameters, then each sample program as
# far as the compiler reads it (a module it cannot read yet is reported, not fatal).
if [ -x "$BIN/vandrel" ]; then
    echo "== vandrel"
    "$BIN/vandrel"
    echo "== vandrel -fd (parameters of the default device)"
    "$BIN/vandrel" -fd || status=1
    for src in examples/*.bas; do
        echo "== vandrel --no-code $src"
        "$BIN/vandrel" --no-code "$src" || true
    done
fi
for prog in mavrin ravlet vandrel-xml; do
    if [ -x "$BIN/$prog" ]; then
        echo "== $prog"
        "$BIN/$prog" 2>&1 | head -n 20
    fi
done
exit $status
