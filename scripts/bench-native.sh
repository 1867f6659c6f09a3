#!/usr/bin/env bash
# Native programs beside hand-written C: each kernel of bench/native is built from its
# Vandrel source by the compiler and from its C peer by avr-gcc -Os, both for an
# ATmega328P at 16 MHz; both run in the simulator, which counts the processor cycles
# between the kernel's two writes of GPIOR0. The table (Markdown) shows for both sides the
# flash of each image (the bytes of its .hex, as avr-size counts them), the RAM its linked
# image reserves for variables (from the start of RAM to _end) and the cycles, each with the ratio
# Vandrel / C; its last row is the geometric mean of the ratios over the kernels that run
# (the size-only programs left out). Both images of a kernel must print the same console lines
# (the programs that only show what every program carries, empty, console, clock and
# hello, are measured for their size only); the script fails when one does not, or when a
# build or run fails. A kernel's first line "' vandrel: OPTIONS" gives the compiler
# options of its Vandrel side beyond the chip and its clock (as in testing/programs). A
# program that signs on as it opens the console gets a second row with its sign-on off,
# since the C peers print none; the lines compared leave the sign-on out.
#
# With --sizes the script prints, in place of that table, where the flash and RAM of each
# kernel's two images go: by source (start-up, console, clock, heap, tasks, strings, numbers,
# the C library, the program itself), then by routine, read from the linker's map.
#
#   scripts/bench-native.sh [--sizes] [BUILD-DIR [KERNEL...]]
#
# BUILD-DIR holds the compiler (bin/vandrel, with its run-time libraries) and the
# simulator (tests/avrsim); build when none is named.
set -u

SIZES=
if [ "${1:-}" = --sizes ]; then
    SIZES=1
    shift
fi

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
[ $# -gt 0 ] && shift
KERNELS=${*:-"sieve fib crc16 strings single long state empty console clock hello"}
# The programs measured for their size only.
SIZE_ONLY=" empty console clock hello "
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

# options SOURCE: the compiler options of the source's first line, if it has them.
options() { sed -n "1s/^' vandrel: //p" "$1"; }

# build_vandrel DIR [SOURCE]: $WORK/DIR/vandrel.hex (and .eep, the build's symbol list
# vandrel.sym and the linker's map vandrel.map) from the Vandrel source, the kernel DIR's
# own when none is named.
build_vandrel() {
    local source=${2:-$SOURCES/$1.bas} name
    name=$(basename "$source" .bas)
    mkdir -p "$WORK/$1/v"
    # shellcheck disable=SC2046 # the options are split at blanks, as the test runner does
    "$VANDREL" --temp-dir="@$WORK/$1/build" --target-device=ATmega328P --device-parameter=clockFreq,$CLOCK \
        --gcc-opts=-Wl,-Map="$WORK/$1/vandrel.map" $(options "$source") \
        --out="$WORK/$1/v" "$source" >"$WORK/$1/v.log" 2>&1 ||
        fail "the compiler did not build $source:" "$WORK/$1/v.log"
    grep -q -i "warning" "$WORK/$1/v.log" && fail "the compiler warned on $source:" "$WORK/$1/v.log"
    mv "$WORK/$1/v/$name.hex" "$WORK/$1/vandrel.hex"
    [ -f "$WORK/$1/build/$name.sym" ] || fail "the native build left no $name.sym:" "$WORK/$1/v.log"
    mv "$WORK/$1/build/$name.sym" "$WORK/$1/vandrel.sym"
    [ -f "$WORK/$1/v/$name.eep" ] && mv "$WORK/$1/v/$name.eep" "$WORK/$1/vandrel.eep"
    return 0
}

# build_quiet KERNEL: the kernel's Vandrel side once more with its sign-on off, in
# $WORK/KERNEL/quiet beside a copy of its C side: the sign-on is a text and a routine
# that the C peer lacks.
build_quiet() {
    mkdir -p "$WORK/$1/quiet"
    sed '/^Option Explicit/a Option SignOn Off' "$SOURCES/$1.bas" >"$WORK/$1/quiet/$1.bas"
    build_vandrel "$1/quiet" "$WORK/$1/quiet/$1.bas"
    cp "$WORK/$1/c.hex" "$WORK/$1/c.sym" "$WORK/$1/quiet/"
}

# build_c KERNEL: $WORK/KERNEL/c.hex (and its symbol list c.sym and map c.map) from the
# C peer.
build_c() {
    avr-gcc -mmcu=$MCU -DF_CPU=${CLOCK}UL -Os -Wall -Wextra -Wl,-Map="$WORK/$1/c.map" -o "$WORK/$1/c.elf" \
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

# routines MAP: one line per input section the link kept, "group object routine flash RAM":
# flash is what the section takes in the image (code, constants, initial values), RAM what
# it reserves; the routine is the section's name less its kind (.text.vdHalt: vdHalt). The
# group says which part of the tool chain brought it.
routines() {
    awk 'function hex(text,    n, i) {
            n = 0
            text = tolower(substr(text, 3))
            for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
            return n
        }
        function group(object, routine) {
            if (object ~ /^crt/ || object == "linker stubs") return "start-up"
            if (object ~ /^lib(gcc|c|m|atmega[0-9a-z]*)\.a\(/) {
                if (object ~ /_(clear_bss|copy_data|exit|ctors|dtors)\.o/) return "start-up"
                if (object ~ /malloc/) return "heap"
                return "C library"
            }
            if (object !~ /\(/)
                return routine == ".init8" ? "console" : routine ~ /^(main|vd_init_|\.init)/ ? "start-up" : "program"
            if (object ~ /\((startup|halt|prescaler)\.o/) return "start-up"
            if (object ~ /\((console|console_open|console_in|conpin|sendbyte|sendhex|print|baud)\.o/) return "console"
            if (object ~ /\((rtc|rtc_st|rtc_mt|rtc_update|clock|clock_date|date|timers)\.o/) return "clock"
            if (object ~ /\(heap\.o/) return "heap"
            if (object ~ /\((task_st|task_st_refs|task_mt|semaphore)\.o/) return "tasks"
            if (object ~ /\(strings\.o/) return "strings"
            if (object ~ /\((numbers|bits|memory|random)\.o/) return "numbers"
            return "runtime, other"
        }
        function keep(name, size, object,    kind, routine) {
            size = hex(size)
            if (!size || !output) return
            kind = name; routine = name
            sub(/^\.(text|data|bss|noinit|rodata|progmem(\.data|\.gcc_sw_table)?)\.?(startup\.)?/, "", routine)
            if (routine == "") routine = name
            sub(/^.*\//, "", object)
            printf "%s\t%s\t%s\t%d\t%d\n", group(object, routine), object, routine,
                output == "bss" ? 0 : size, output == "text" ? 0 : size
        }
        /^Linker script and memory map/ { map = 1; next }
        !map { next }
        /^\.text / || /^\.text$/ { output = "text"; next }
        /^\.data / || /^\.data$/ { output = "data"; next }
        /^\.(bss|noinit) / || /^\.(bss|noinit)$/ { output = "bss"; next }
        /^[^ ]/ { output = ""; next }
        pending != "" {
            if (NF >= 3 && $1 ~ /^0x/ && $2 ~ /^0x/) keep(pending, $2, substr($0, index($0, $3)))
            pending = ""
            next
        }
        /^ [.A-Z][^ ]*$/ { pending = $1; next }
        /^ [.A-Z][^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ / { keep($1, $3, substr($0, index($0, $4))) }
        /^ \*fill\* / { keep("*fill*", $3, "padding") }' "$1"
}

# sizes KERNEL: where the bytes of the kernel's two images go, by source and by routine.
sizes() {
    routines "$WORK/$1/vandrel.map" | sort -t "$(printf '\t')" -k1,1 -k4,4nr >"$WORK/$1/vandrel.routines"
    routines "$WORK/$1/c.map" | sort -t "$(printf '\t')" -k1,1 -k4,4nr >"$WORK/$1/c.routines"
    echo "### $1"
    echo
    echo "| source | flash Vandrel / C | RAM Vandrel / C |"
    echo "|---|---:|---:|"
    awk -F '\t' 'FNR == 1 { side++ }
        { flash[$1, side] += $4; ram[$1, side] += $5; seen[$1] = 1
          tf[side] += $4; tr[side] += $5 }
        END { for (g in seen) printf "| %s | %d / %d | %d / %d |\n", g, flash[g, 1], flash[g, 2],
                  ram[g, 1], ram[g, 2] | "sort"
              close("sort")
              printf "| total | %d / %d | %d / %d |\n", tf[1], tf[2], tr[1], tr[2] }' \
        "$WORK/$1/vandrel.routines" "$WORK/$1/c.routines"
    echo
    echo "| source | object | routine (Vandrel) | flash | RAM |"
    echo "|---|---|---|---:|---:|"
    awk -F '\t' '{ printf "| %s | %s | %s | %d | %d |\n", $1, $2, $3, $4, $5 }' "$WORK/$1/vandrel.routines"
    echo
}

# printed DIR/SIDE: the lines the side's image printed, without the sign-on that a
# Vandrel program sends as its console opens: the C peers send none.
printed() {
    sed '1{/^Vandrel\r$/d}' "$WORK/$1.out"
}

# table_row DIR [LABEL]: the row of the speed and size table of the images in $WORK/DIR
# (a kernel's, or a variant of it); the ratios of a kernel that runs go to $LOGS.
table_row() {
    local vcycles ccycles vflash cflash vram cram
    vcycles=$(run "$1" vandrel) || exit 1
    ccycles=$(run "$1" c) || exit 1
    case "$SIZE_ONLY" in
    *" ${1%%/*} "*)
        vcycles=-
        ccycles=-
        ;;
    *)
        cmp -s <(printed "$1/vandrel") "$WORK/$1/c.out" ||
            fail "$1 prints other lines than its C peer:" "$WORK/$1/vandrel.out" "$WORK/$1/c.out"
        [ "$vcycles" != none ] && [ "$ccycles" != none ] ||
            fail "$1 does not write GPIOR0 twice" /dev/null
        ;;
    esac
    vflash=$(flash "$WORK/$1/vandrel.hex")
    cflash=$(flash "$WORK/$1/c.hex")
    vram=$(ram "$WORK/$1/vandrel.sym")
    cram=$(ram "$WORK/$1/c.sym")
    [ "$vcycles" = - ] || echo "$vflash $cflash $vram $cram $vcycles $ccycles" >>"$LOGS"
    echo "| ${2:-$1} | $(figures "$vflash" "$cflash") | $(ratio "$vflash" "$cflash") |" \
        "$(figures "$vram" "$cram") | $(ratio "$vram" "$cram") |" \
        "$(figures "$vcycles" "$ccycles") | $(ratio "$vcycles" "$ccycles") |"
}

# LOGS holds the natural logarithms of the ratios of the kernels that ran, per column.
LOGS="$WORK/logs"
: >"$LOGS"
if [ -z "$SIZES" ]; then
    echo "| kernel | flash Vandrel / C | ratio | RAM Vandrel / C | ratio | cycles Vandrel / C | ratio |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
fi
for kernel in $KERNELS; do
    [ -f "$SOURCES/$kernel.bas" ] && [ -f "$SOURCES/$kernel.c" ] ||
        fail "no kernel $kernel in $SOURCES" /dev/null
    mkdir -p "$WORK/$kernel"
    build_vandrel "$kernel"
    build_c "$kernel"
    if [ -n "$SIZES" ]; then
        sizes "$kernel"
    else
        table_row "$kernel"
        if [ "$(head -c 7 "$WORK/$kernel/vandrel.out")" = Vandrel ]; then
            build_quiet "$kernel"
            table_row "$kernel/quiet" "$kernel, sign-on off"
        fi
    fi
done
[ -n "$SIZES" ] && exit 0
# The geometric means of the ratios (a side without RAM counts as one byte).
awk 'function lr(a, b) { return log((a > 0 ? a : 1) / (b > 0 ? b : 1)) }
    { f += lr($1, $2); r += lr($3, $4); c += lr($5, $6); n++ }
    END { if (n) printf "| geometric mean of %d kernels | | %.2f | | %.2f | | %.2f |\n", n,
        exp(f / n), exp(r / n), exp(c / n) }' "$LOGS"
