#!/bin/sh
# Shows what the tool chain can do so far: the sample programs for the default target,
# a native build for an AVR chip, one compile that fails on purpose, then the smaller
# programs' own help texts. Each step starts with a "==" line naming its command.
BUILD=${1:-build}
BIN="$BUILD/bin"
status=0

# The compiler: its help, the default device's parameters, then each sample program
# compiled for the default device into a scratch directory, with the first lines of its
# image disassembled (-u) and of its map file. A program's first line may name its options
# ("' vandrel: --language=pbasic").
if [ -x "$BIN/vandrel" ]; then
    echo "== $BIN/vandrel --help"
    "$BIN/vandrel" --help || status=1
    echo "== $BIN/vandrel -fd (parameters of the default device)"
    "$BIN/vandrel" -fd || status=1
    out=$(mktemp -d)
    for src in examples/*.bas; do
        name=$(basename "$src" .bas)
        options=$(sed -n "1s/^' vandrel: //p" "$src")
        echo "== $BIN/vandrel $options --out=$out $src"
        # shellcheck disable=SC2086 # the options are words
        if ! "$BIN/vandrel" $options --out="$out" "$src"; then
            status=1
            continue
        fi
        echo "== $BIN/vandrel -u$out/$name.tqb (first lines)"
        "$BIN/vandrel" -u"$out/$name.tqb" | head -n 12
        echo "== $name.map (first lines)"
        head -n 12 "$out/$name.map"
    done
    # Native builds for the ATmega328P: the C, the AVR tool chain and the runtime make
    # the HEX and EEPROM images; the sizes of the image, then a run in the simulator of
    # count.bas (blink.bas blinks for ever).
    for src in examples/blink.bas examples/count.bas examples/greet.bas; do
        name=$(basename "$src" .bas)
        echo "== $BIN/vandrel --target-device=ATmega328P --device-parameter=clockFreq,16000000 --out=$out/ $src"
        if ! "$BIN/vandrel" --target-device=ATmega328P --device-parameter=clockFreq,16000000 \
                --out="$out/" "$src"; then
            status=1
            continue
        fi
        echo "== sizes of $name.hex and $name.eep"
        avr-size "$out/$name.hex" "$out/$name.eep"
        if [ "$name" != blink ] && [ -x "$BUILD/tests/avrsim" ]; then
            # greet.bas reads a line from the console: the simulator types one, at the
            # console speed the program sets (19200 when it sets none).
            input=$(printf 'Ada\n.')
            input=${input%.}
            speed=$(sed -n 's/^Option  *ConsoleSpeed  *\([0-9][0-9]*\).*/\1/ip' "$src")
            speed=${speed:-19200}
            echo "== $BUILD/tests/avrsim -m ATmega328P -f 16000000 -b $speed -i 'Ada<LF>' -e $out/$name.eep $out/$name.hex"
            "$BUILD/tests/avrsim" -m ATmega328P -f 16000000 -b "$speed" -i "$input" -e "$out/$name.eep" \
                "$out/$name.hex" || status=1
        fi
    done
    # A misspelt device, to show how the compiler refuses: the error is expected.
    echo "== $BIN/vandrel --target-device=ATmega238P examples/count.bas" \
        "(a misspelt device: an error is expected)"
    if "$BIN/vandrel" --target-device=ATmega238P --out="$out/" examples/count.bas 2>&1; then
        status=1
    fi
    rm -rf "$out"
fi
for prog in mavrin ravlet vandrel-xml; do
    if [ -x "$BIN/$prog" ]; then
        echo "== $BIN/$prog -h (first lines)"
        "$BIN/$prog" -h 2>&1 | head -n 12
    fi
done
exit $status
