#!/bin/bash
# avrsim as a user meets it: its help, a program that never ends (told once on a terminal
# that it runs on, and at the cycle limit what ended the run), and console lines ended by
# CR alone, byte for byte on a pipe and each on a line of its own on a terminal (through
# script(1), whose terminal turns LF into CR LF; its input is no terminal, so that it echoes
# nothing when the test itself runs on one).
#   console.sh AVRSIM CR-LINES.hex FOREVER.hex
set -u
avrsim=$1 image=$2 forever=$3
check_name=console
. "$(dirname "$0")/../../support/checks.sh"

help=$("$avrsim" --help) || fail "--help ended with status $?"
case "$help" in
*"-c MAX-CYCLES"*"default 2000000000"*"Exit status: 0 the program ended;"*"2 the cycle limit ended the run; 3 bytes were lost"*"4 the program crashed"*) ;;
*) fail "--help does not tell the cycle limit and the exit status: $help" ;;
esac

"$avrsim" -m atmega328p -f 16000000 > /dev/null 2> "$work/usage"
status=$?
[ "$status" = 1 ] || fail "a missing image ended with status $status, not 1"
grep -q '^avrsim --help tells the options$' "$work/usage" || fail "no pointer to --help"

# At 1 MHz, 11 s of the chip's time are 11,000,000 cycles.
"$avrsim" -m atmega328p -f 1000000 -c 11000000 "$forever" > /dev/null 2> "$work/limit"
status=$?
[ "$status" = 2 ] || fail "the cycle limit ended the run with status $status, not 2"
# The program prints nothing: it may have its console on a pin.
limit="avrsim: the program wrote to no serial port; if its console is on a pin, -p PORT-BIT reads it (such as -p B1)
avrsim: stopped at the cycle limit, 11000000 cycles (11.0 s of the chip's time): the program had not ended (it loops, or waits for console input, which -i gives); -c sets the limit"
[ "$(cat "$work/limit")" = "$limit" ] || fail "at the limit it says: $(cat "$work/limit")"
shown=$(script -qec "$avrsim -m atmega328p -f 1000000 -c 11000000 $forever" /dev/null < /dev/null | tr -d '\r')
[ "$shown" = "avrsim: the program still runs after 10 s of the chip's time; the run stops at the cycle limit, 11.0 s (-c sets it), or at Ctrl-C
$limit" ] || fail "on a terminal a long run says: $shown"

piped=$("$avrsim" -m atmega328p -f 16000000 "$image" | od -An -c | tr -s ' ')
[ "$piped" = " o n e \r t w o \r \n t h r e e \r" ] || fail "on a pipe the bytes changed: $piped"

shown=$(script -qec "$avrsim -m atmega328p -f 16000000 $image" /dev/null < /dev/null | tr -d '\r')
[ "$shown" = $'one\ntwo\nthree' ] || fail "on a terminal: $(printf '%s' "$shown" | od -An -c)"

finish "help, cycle limit, pipe and terminal as expected"
