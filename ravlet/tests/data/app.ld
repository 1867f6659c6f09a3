/* A tiny ESP8266 program laid out like a native build: IRAM code and literals,
   data RAM, DPORT data and code run from flash. */
ENTRY(app_main)
SECTIONS
{
    .text 0x40100000 : { *(.literal .text .literal.* .text.*) }
    .lit4 : { *(.lit4) }
    .data 0x3ffe8000 : { *(.data .data.*) }
    .rodata 0x3ffe8400 : { *(.rodata .rodata.*) }
    .bss 0x3ffe8800 (NOLOAD) : { *(.bss .bss.* COMMON) }
    .dport0.rodata 0x3ff00000 : { *(.dport0.rodata) }
    .irom0.text 0x40210000 : { *(.irom0.literal .irom0.text) }
}
