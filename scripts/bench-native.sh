#!/usr/bin/env bash
# Native programs beside hand-written C: each kernel of bench/native is built from its
# Vandrel source by the compiler and from its C peer by avr-gcc -Os, both for an
# ATmega328P at 16 MHz; both run in the simulator, which counts the processor cycles
# between the kernel's two writes of GPIOR0. The table shows the flash of each image (the
# bytes of its .hex, as avr-size counts them) and the cycles, with the ratios Vandrel / C.
# Both images of a kernel must print the same console lines (the empty program is measured
# for its flash only); the script fails when one does not, or when a build or run fails.
#
#   scripts/bench-native.sh [BUILD-DIR [KERNEL...]]
#
# BUILD-DIR holds the compiler (bin/vandrel, with its run-time libraries) and the
# simulator (tests/avrsim); build when none is named.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
KERNELS=${*:-"sieve fib crc16 strings single empty"}
VANDREL="$BUILD/bin/vandrel"
AVRSIM="$BUILD/tests/avrsim"
SOURCES="$ROOT/bench/native"
MCU=atmega328p
CLOCK=16000000
GPIOR0=0x3e

for tool in "$VANDREL" "$AVRSIM"; do
    if [ ! -x "$tool" ]; then
        echo "bench-native: $tool not found (build it with 'make build')" >&2
        exit 1
    fi
done
for tool in avr-gcc avr-objcopy avr-size; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench-native: $tool not found (install the AVR tool chain)" >&2
        exit 1
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench-native.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT INT TERM

# fail MESSAGE FILE...: the message and the files that tell why, then the end.
fail() {
    echo "bench-native: $1" >&2
    shift
    cat "$@" >&2
    exit 1
}

# build_vandrel KERNEL: $WORK/KERNEL/vandrel.hex (and .eep) from the Vandrel source.
build_vandrel() {
    mkdir -p "$WORK/$1/v"
    "$VANDREL" --target-device=ATmega328P --device-parameter=clockFreq,$CLOCK \
        --out="$WORK/$1/v" "$SOURCES/$1.bas" >"$WORK/$1/v.log" 2>&1 ||
        fail "the compiler did not build $1.bas:" "$WORK/$1/v.log"
    grep -q -i "warning" "$WORK/$1/v.log" && fail "the compiler warned on $1.bas:" "$WORK/$1/v.log"
    mv "$WORK/$1/v/$1.hex" "$WORK/$1/vandrel.hex"
    [ -f "$WORK/$1/v/$1.eep" ] && mv "$WORK/$1/v/$1.eep" "$WORK/$1/vandrel.eep"
    return 0
}

# build_c KERNEL: $WORK/KERNEL/c.hex from the C peer.
build_c() {
    avr-gcc -mmcu=$MCU -DF_CPU=${CLOCK}UL -Os -Wall -Wextra -o "$WORK/$1/c.elf" \
        "$SOURCES/$1.c" >"$WORK/$1/c.log" 2>&1 || fail "avr-gcc did not build $1.c:" "$WORK/$1/c.log"
    avr-objcopy -O ihex -R .eeprom "$WORK/$1/c.elf" "$WORK/$1/c.hex"
}

# flash HEX: the bytes of an image.
flash() { avr-size "$1" | awk 'NR == 2 { print $2 }'; }

# run KERNEL SIDE: the console lines to $WORK/KERNEL/SIDE.out, the cycle count printed.
run() {
    local eeprom=()
    [ -f "$WORK/$1/$2.eep" ] && eeprom=(-e "$WORK/$1/$2.eep")
    "$AVRSIM" -m $MCU -f $CLOCK -t $GPIOR0 "${eeprom[@]}" "$WORK/$1/$2.hex" \
        >"$WORK/$1/$2.out" 2>"$WORK/$1/$2.err" || fail "$1 ($2) did not run to its end:" "$WORK/$1/$2.err"
    sed -n 's/^cycles: //p' "$WORK/$1/$2.err"
}

# ratio A B: A / B to two places, or "-".
ratio() {
    case "$1$2" in
    *[!0-9]* | "") echo "-" ;;
    *) [ "$2" -gt 0 ] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }' || echo "-" ;;
    esac
}

printf '%-8s %15s %6s %17s %6s\n' kernel "flash Vandrel/C" ratio "cycles Vandrel/C" ratio
for kernel in $KERNELS; do
    [ -f "$SOURCES/$kernel.bas" ] && [ -f "$SOURCES/$kernel.c" ] ||
        fail "no kernel $kernel in $SOURCES" /dev/null
    mkdir -p "$WORK/$kernel"
    build_vandrel "$kernel"
    build_c "$kernel"
    vcycles=$(run "$kernel" vandrel) || exit 1
    ccycles=$(run "$kernel" c) || exit 1
    if [ "$kernel" = empty ]; then
        vcycles=-
        ccycles=-
    elif ! cmp -s "$WORK/$kernel/vandrel.out" "$WORK/$kernel/c.out"; then
        fail "$kernel prints other lines than its C peer:" "$WORK/$kernel/vandrel.out" \
            "$WORK/$kernel/c.out"
    elif [ "$vcycles" = none ] || [ "$ccycles" = none ]; then
        fail "$kernel does not write GPIOR0 twice" /dev/null
    fi
    vflash=$(flash "$WORK/$kernel/vandrel.hex")
    cflash=$(flash "$WORK/$kernel/c.hex")
    printf '%-8s %15s %6s %17s %6s\n' "$kernel" "$vflash/$cflash" "$(ratio "$vflash" "$cflash")" \
        "$vcycles/$ccycles" "$(ratio "$vcycles" "$ccycles")"
done
