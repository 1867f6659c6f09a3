#!/bin/bash
# avrsim as strict as the chip, case by case: what reaches the terminal (standard output),
# what standard error says of the rest, and the exit status. The images are the test
# images of this folder, built for the ATmega328P (loopback.S for the ATmega2560) at 16 MHz
# (startup.c with the tool chain's start-up code, the others without).
#   strict.sh AVRSIM IMAGE-DIR
set -u
avrsim=$1
check_name=strict
. "$(dirname "$0")/../../support/checks.sh"
images=$work/images
mkdir "$images" && cp "$2"/*.hex "$images" || exit 1

no_port="avrsim: the program wrote to no serial port; if its console is on a pin, -p PORT-BIT reads it (such as -p B1)"
limit="avrsim: stopped at the cycle limit, 1000000 cycles (0.1 s of the chip's time): the program had not ended (it loops, or waits for console input, which -i gives); -c sets the limit"
other="may be an image for another chip than the"

# One case a line: image | options | standard output | exit status | standard error, lines
# joined by "\n".
cases=(
    # The transmitter: off, the chip sends nothing and the program goes on.
    "tx_off|-b 19200|                         |3|avrsim: 5 bytes written with the transmitter off"
    # The speed: UBRR0 0 with U2X0 is 2000000 baud; a terminal within 2.5 % reads it.
    "fast  |-b 19200|                         |3|avrsim: 2 bytes sent at 2000000 baud, the terminal listens at 19200"
    "fast  |-b 2000000|hi                     |0|"
    "fast  |-b 1960000|hi                     |0|"
    "fast  |-b 1940000|                       |3|avrsim: 2 bytes sent at 2000000 baud, the terminal listens at 1940000"
    # The frame: the terminal reads 8 data bits without parity.
    "parity|-b 19200|                         |3|avrsim: 2 bytes sent in frames of 8 data bits and even parity, the terminal reads 8 data bits and no parity"
    # Input reaches the port only at its speed and while its receiver is on.
    "echo  |-i ab|ab                          |0|"
    "echo  |-c 1000000 -b 9600 -i ab|         |3|avrsim: 2 bytes of input (-i) sent at 9600 baud, the receiver listens at 19231\n$no_port\n$limit"
    "cr_lines|-i ab|one\rtwo\r\nthree\r       |3|avrsim: 2 bytes of input (-i) sent with the receiver off"
    # Another USART, wired back to itself: a byte sent with its receiver off, or written
    # with its transmitter off, does not come back.
    "loopback|-m atmega2560|L                 |3|avrsim: 1 byte sent by USART 1 back to itself with its receiver off\navrsim: 1 byte written to USART 1 with the transmitter off"
    # Without its .eep the EEPROM is erased, as on a chip; -e writes it (at the ELF's
    # 0x810000 or at 0).
    "eeprom  ||\\377                          |0|"
    "eeprom  |-e $images/a.eep|A              |0|"
    # The stack leaves RAM at either end.
    "stack_fall||                             |4|avrsim: the program ran off its stack at 0x0002: the stack pointer fell to 0x00fe, below RAM, which starts at 0x0100\n$no_port"
    "stack_rise||                             |4|avrsim: the program ran off its stack at 0x0002: the stack pointer rose to 0x0900, past the end of RAM (0x08ff)\n$no_port"
    # A console on a pin keeps the terminal's bit times, and says where it is without -p.
    "pin_serial|-p B1|pin ok\r\n              |0|"
    "pin_serial|-p B1 -b 19600|pin ok\r\n     |0|"
    "pin_serial|-p B1 -b 18800|               |3|avrsim: 8 bytes sent on pin B1 at about 19391 baud, the terminal listens at 18800"
    "pin_serial||                             |0|avrsim: the program wrote to no serial port but sent on pin B1; if its console is there, -p B1 reads it"
    # Chips by the compiler's names; images of another kind or another chip's.
    "cr_lines|-m ATmega328P|one\rtwo\r\nthree\r|0|"
    "startup |-m atmega2560|                  |1|avrsim: \"$images/startup.hex\" $other atmega2560: its vector table has 26 entries, the atmega2560 has at least 57 vectors"
    "startup |-m attiny84A|                   |1|avrsim: \"$images/startup.hex\" $other attiny84: its vector table has 4-byte entries, the attiny84's 2-byte ones"
    "big     |-m atmega328p|                  |1|avrsim: \"$images/big.hex\" $other atmega328p: it reaches 0x8000, past the end of the atmega328p's Flash (0x7fff)"
    "other_stack|-m atmega328p|               |1|avrsim: \"$images/other_stack.hex\" $other atmega328p: its start-up code sets the stack at 0x21ff, past the end of the atmega328p's RAM (0x08ff)"
    "text    |-m atmega328p|                  |1|avrsim: \"$images/text.hex\" is not an AVR Flash image (an Intel HEX file): line 1 is no Intel HEX record"
    "cut     |-m atmega328p|                  |1|avrsim: \"$images/cut.hex\" is not an AVR Flash image (an Intel HEX file): has no end record: the file is cut short"
)

# Images made here: a text file, a HEX file cut short, one byte past the ATmega328P's
# Flash, and start-up code that sets the ATmega2560's stack.
printf 'TQVM\x01\x00binary\n' > "$images/text.hex"
head -n 2 "$images/cr_lines.hex" > "$images/cut.hex"
printf ':0100000000FF\n:01800000FF80\n:00000001FF\n' > "$images/big.hex"
# The EEPROM's byte 1 holds "A".
printf ':02000004008179\n:0100010041BD\n:00000001FF\n' > "$images/a.eep"
# LDI r28,0xFF; LDI r29,0x21; OUT SPH,r29; OUT SPL,r28 at the reset vector.
printf ':08000000CFEFD1E2DEBFCDBF5E\n:00000001FF\n' > "$images/other_stack.hex"

trim() { local text=$1; text=${text%"${text##*[! ]}"}; printf '%s' "${text#"${text%%[! ]*}"}"; }
for line in "${cases[@]}"; do
    IFS='|' read -r image options out status err <<< "$line"
    image=$(trim "$image")
    read -r -a words <<< "$options"
    [[ " ${words[*]} " == *" -m "* ]] || words=(-m atmega328p "${words[@]}")
    "$avrsim" "${words[@]}" -f 16000000 "$images/$image.hex" > "$work/out" 2> "$work/err"
    got=$?
    want_out=$(printf "$(trim "$out")")
    [ "$got" = "$status" ] || fail "$image $options: status $got, not $status"
    [ "$(cat "$work/out")" = "$want_out" ] ||
        fail "$image $options: printed $(od -An -c "$work/out" | tr -s ' ')"
    [ "$(cat "$work/err")" = "$(printf '%b' "$err")" ] ||
        fail "$image $options: said $(cat "$work/err")"
done

# An unknown chip: the names the simulator has.
"$avrsim" -m atmega328x -f 16000000 "$images/cr_lines.hex" 2> "$work/err"
status=$?
[ "$status" = 1 ] || fail "an unknown chip ended with status $status"
grep -q '^avrsim: the simulator has no chip "atmega328x"; it has: .*atmega2560, .*atmega328p, .*attiny84' "$work/err" ||
    fail "an unknown chip: $(cat "$work/err")"
"$avrsim" -l ATtiny84A || fail "-l ATtiny84A: the simulator lacks it"

finish "${#cases[@]} cases as the chip would run them"
