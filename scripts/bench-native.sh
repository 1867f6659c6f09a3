#!/usr/bin/env bash
# Native programs beside hand-written C: each kernel of bench/native is built from its
# Vandrel source by the compiler and from its C peer by avr-gcc -Os, both for an
# ATmega328P at 16 MHz; both run in the simulator, which counts the processor cycles
# between the kernel's two writes of GPIOR0. The table (Markdown) shows for both sides the
# flash of each image (the bytes of its .hex, as avr-size counts them), the RAM its linked
# image reserves for variables (from the start of RAM to _end) and the cycles, each with the ratio
# Vandrel / C; its last row is the geometric mean of the ratios over the kernels that run
# (the empty program left out). Both images of a kernel must print the same console lines
# (the empty program is measured for its size only); the script fails when one does not,
# or when a build or run fails.
#
#   scripts/bench-native.sh [BUILD-DIR [KERNEL...]]
#
# BUILD-DIR holds the compiler (bin/vandrel, with its run-time libraries) and the
# simulator (tests/avrsim); build when none is named.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
KERNELS=${*:-"sieve fib crc16 strings single long state empty"}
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
for tool in avr-gcc avr-objcopy avr-size avr-nm; do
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

# build_vandrel KERNEL: $WORK/KERNEL/vandrel.hex (and .eep, and the build's symbol list
# vandrel.sym) from the Vandrel source.
build_vandrel() {
    mkdir -p "$WORK/$1/v"
    "$VANDREL" --temp-dir="@$WORK/$1/build" --target-device=ATmega328P --device-parameter=clockFreq,$CLOCK \
        --out="$WORK/$1/v" "$SOURCES/$1.bas" >"$WORK/$1/v.log" 2>&1 ||
        fail "the compiler did not build $1.bas:" "$WORK/$1/v.log"
    grep -q -i "warning" "$WORK/$1/v.log" && fail "the compiler warned on $1.bas:" "$WORK/$1/v.log"
    mv "$WORK/$1/v/$1.hex" "$WORK/$1/vandrel.hex"
    [ -f "$WORK/$1/build/$1.sym" ] || fail "the native build left no $1.sym:" "$WORK/$1/v.log"
    mv "$WORK/$1/build/$1.sym" "$WORK/$1/vandrel.sym"
    [ -f "$WORK/$1/v/$1.eep" ] && mv "$WORK/$1/v/$1.eep" "$WORK/$1/vandrel.eep"
    return 0
}

# build_c KERNEL: $WORK/KERNEL/c.hex (and its symbol list c.sym) from the C peer.
build_c() {
    avr-gcc -mmcu=$MCU -DF_CPU=${CLOCK}UL -Os -Wall -Wextra -o "$WORK/$1/c.elf" \
        "$SOURCES/$1.c" >"$WORK/$1/c.log" 2>&1 || fail "avr-gcc did not build $1.c:" "$WORK/$1/c.log"
    avr-objcopy -O ihex -R .eeprom "$WORK/$1/c.elf" "$WORK/$1/c.hex"
    avr-nm "$WORK/$1/c.elf" >"$WORK/$1/c.sym"
}

# flash HEX: the bytes of an image.
flash() { avr-size "$1" | awk 'NR == 2 { print $2 }'; }

# ram SYM: the bytes of RAM the linked image reserves for its variables (initialised,
# zeroed and not initialised), up to their end (_end); RAM starts at 0x100.
ram() {
    local start
    start=$(awk '$3 == "_end" { print $1 }' "$1")
    [ -n "$start" ] && echo $((16#$start - 0x800100)) || echo "-"
}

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

# figures A B: "A / B" with thousands marked, or "-".
figures() {
    case "$1" in
    *[!0-9]* | "") echo "-" ;;
    *) awk -v a="$1" -v b="$2" 'function mark(n, t) { t = ""
            while (length(n) > 3) { t = "," substr(n, length(n) - 2) t; n = substr(n, 1, length(n) - 3) }
            return n t }
        BEGIN { print mark(a) " / " mark(b) }' ;;
    esac
}

# LOGS holds the natural logarithms of the ratios of the kernels that ran, per column.
LOGS="$WORK/logs"
: >"$LOGS"
echo "| kernel | flash Vandrel / C | ratio | RAM Vandrel / C | ratio | cycles Vandrel / C | ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|"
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
    vram=$(ram "$WORK/$kernel/vandrel.sym")
    cram=$(ram "$WORK/$kernel/c.sym")
    [ "$kernel" = empty ] ||
        echo "$vflash $cflash $vram $cram $vcycles $ccycles" >>"$LOGS"
    echo "| $kernel | $(figures "$vflash" "$cflash") | $(ratio "$vflash" "$cflash") |" \
        "$(figures "$vram" "$cram") | $(ratio "$vram" "$cram") |" \
        "$(figures "$vcycles" "$ccycles") | $(ratio "$vcycles" "$ccycles") |"
done
# The geometric means of the ratios (a side without RAM counts as one byte).
awk 'function lr(a, b) { return log((a > 0 ? a : 1) / (b > 0 ? b : 1)) }
    { f += lr($1, $2); r += lr($3, $4); c += lr($5, $6); n++ }
    END { if (n) printf "| geometric mean of %d kernels | | %.2f | | %.2f | | %.2f |\n", n,
        exp(f / n), exp(r / n), exp(c / n) }' "$LOGS"
