# Flash reader that ravlet loads into the ESP8266's instruction RAM at 0x40100000.
# The host fills in the first three words (flash address, block size, block count)
# before the upload; the ROM loader then jumps to `entry` (0x40100018). Each block is
# read with the ROM's SPIRead into data RAM and sent back with the ROM's send_packet,
# which frames it with SLIP. When all blocks are out the program spins: the host
# resets the chip afterwards.
    .text
    .global _start
_start:
p_addr:     .word 0             # flash address of the first block
p_size:     .word 0             # bytes per block
p_count:    .word 0             # number of blocks
f_read:     .word 0x40004b1c    # ROM SPIRead(flash address, destination, length)
f_send:     .word 0x40003c80    # ROM send_packet(data, length): one SLIP frame
buffer:     .word 0x3ffe8000    # block buffer in user data RAM

    .global entry
entry:
    l32r    a12, p_addr
    l32r    a13, p_size
    l32r    a14, p_count
next:
    mov.n   a2, a12
    l32r    a3, buffer
    mov.n   a4, a13
    l32r    a0, f_read
    callx0  a0
    l32r    a2, buffer
    mov.n   a3, a13
    l32r    a0, f_send
    callx0  a0
    add.n   a12, a12, a13
    addi.n  a14, a14, -1
    bnez    a14, next
halt:
    j       halt
    .byte   0                   # pads the program to a whole word
