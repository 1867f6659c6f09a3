# Flash reader that ravlet loads into the ESP8266's instruction RAM at 0x40100000.
# The host fills in the first three words (flash address, block size, block count)
# before the upload; the ROM loader then jumps to `entry`. Each block is read with
# the ROM's SPIRead into data RAM, folded into a CRC-32 (reflected, polynomial
# 0xEDB88320, start and final inversion) and sent back with the ROM's send_packet,
# which frames it with SLIP. After the last block one more frame carries the CRC of
# everything read, 4 bytes little-endian, so that the host can tell a byte damaged
# on the line from the flash's own. Then the program spins: the host resets the
# chip afterwards.
#
# The ROM routines follow the call0 convention: a12 to a15 survive a call, a2 to
# a11 do not. The program keeps the flash address in a12, the block size in a13,
# the blocks still to send in a14 and the running CRC in a15.
    .text
    .global _start
_start:
p_addr:     .word 0             # flash address of the first block
p_size:     .word 0             # bytes per block
p_count:    .word 0             # number of blocks
f_read:     .word 0x40004b1c    # ROM SPIRead(flash address, destination, length)
f_send:     .word 0x40003c80    # ROM send_packet(data, length): one SLIP frame
buffer:     .word 0x3ffe8000    # block buffer in user data RAM
poly:       .word 0xedb88320    # CRC-32 polynomial, bit-reversed

    .global entry
entry:
    l32r    a12, p_addr
    l32r    a13, p_size
    l32r    a14, p_count
    movi    a15, -1
next:
    mov.n   a2, a12
    l32r    a3, buffer
    mov.n   a4, a13
    l32r    a0, f_read
    callx0  a0
    l32r    a3, buffer          # a3: next byte, a4: bytes left, a6: polynomial
    mov.n   a4, a13
    l32r    a6, poly
byte:
    l8ui    a7, a3, 0
    xor     a15, a15, a7
    movi    a8, 8
bit:
    extui   a9, a15, 0, 1       # the bit shifted out selects the polynomial
    srli    a15, a15, 1
    neg     a9, a9
    and     a9, a9, a6
    xor     a15, a15, a9
    addi    a8, a8, -1
    bnez    a8, bit
    addi    a3, a3, 1
    addi    a4, a4, -1
    bnez    a4, byte
    l32r    a2, buffer
    mov.n   a3, a13
    l32r    a0, f_send
    callx0  a0
    add.n   a12, a12, a13
    addi.n  a14, a14, -1
    bnez    a14, next
    movi    a7, -1              # the final inversion, then the CRC as one frame
    xor     a15, a15, a7
    l32r    a2, buffer
    s32i    a15, a2, 0
    movi    a3, 4
    l32r    a0, f_send
    callx0  a0
halt:
    j       halt
    .balign 4, 0                # pads the program to whole words
