/* A tiny ESP8266 program laid out like a native build: IRAM code, data RAM and
   code run from flash. */
ENTRY(app_main)
SECTIONS
{
    .text 0x40100000 : { *(.literal .text .literal.* .text.*) }
    .data 0x3ffe8000 : { *(.data .data.*) }
    .rodata 0x3ffe8400 : { *(.rodata .rodata.*) }
    .bss 0x3ffe8800 (NOLOAD) : { *(.bss .bss.* COMMON) }
    .irom0.text 0x40210000 : { *(.irom0.literal .irom0.text) }
}
