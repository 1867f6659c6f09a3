#!/bin/sh
# Shows what the tool chain can do so far: the sample programs for the default target,
# then the smaller programs' own usage texts.
BUILD=${1:-build}
BIN="$BUILD/bin"
status=0

# The compiler: its usage, the default device's parameters, then each sample program
# compiled for the default device into a scratch directory, with the first lines of its
# image disassembled (-u) and of its map file. A program's first line may name its options
# ("' vandrel: --language=pbasic").
if [ -x "$BIN/vandrel" ]; then
    echo "== vandrel"
    "$BIN/vandrel"
    echo "== vandrel -fd (parameters of the default device)"
    "$BIN/vandrel" -fd || status=1
    out=$(mktemp -d)
    for src in examples/*.bas; do
        name=$(basename "$src" .bas)
        options=$(sed -n "1s/^' vandrel: //p" "$src")
        echo "== vandrel $options $src"
        # shellcheck disable=SC2086 # the options are words
        if ! "$BIN/vandrel" $options --out="$out" "$src"; then
            status=1
            continue
        fi
        echo "== vandrel -u $name.tqb (first lines)"
        "$BIN/vandrel" -u"$out/$name.tqb" | head -n 12
        echo "== $name.map (first lines)"
        head -n 12 "$out/$name.map"
    done
    rm -rf "$out"
fi
for prog in mavrin ravlet vandrel-xml; do
    if [ -x "$BIN/$prog" ]; then
        echo "== $prog"
        "$BIN/$prog" 2>&1 | head -n 20
    fi
done
exit $status
