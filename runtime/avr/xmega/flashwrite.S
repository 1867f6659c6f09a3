; The Flash page write of an ATxmega, through the NVM controller, kept in the block that
; the build places at the start of the boot section (only code there may rewrite Flash).
; It calls nothing outside the block: while a page is written, the application section
; cannot be read. The caller keeps interrupts off, for their vectors are out there. The
; build requests it by name (flashWrite) when a program writes program memory without a
; boot loader that does it; the runtime calls it as vd_writeFlashPage.
;
;   void flashWrite(uint32_t page, const uint8_t* data)
;
; clears the page buffer, fills it from the RAM at data, then erases and writes the page
; at the page-aligned byte address in one command.
#include <avr/io.h>

; The device header gives these codes as C enumerations, which the assembler cannot read.
#define VD_CMD_ERASE_FLASH_BUFFER 0x26
#define VD_CMD_LOAD_FLASH_BUFFER 0x23
#define VD_CMD_ERASE_WRITE_APP_PAGE 0x25
#define VD_CCP_SPM 0x9D
#define VD_CCP_IOREG 0xD8

; The linker script refuses a program that places the routine below the boot section.
    .global vdFlashWriteFloor
    .set vdFlashWriteFloor, BOOT_SECTION_START

    .section .boot_block,"ax",@progbits
    .global flashWrite
    .global vd_writeFlashPage
flashWrite:
vd_writeFlashPage:
    movw r26, r20
    ; the page buffer cleared (a command that runs by the execute bit)
    rcall idle
    ldi r18, VD_CMD_ERASE_FLASH_BUFFER
    sts NVM_CMD, r18
    ldi r18, VD_CCP_IOREG
    ldi r19, NVM_CMDEX_bm
    out _SFR_IO_ADDR(CCP), r18
    sts NVM_CTRLA, r19
    rcall idle
    ; the page buffer filled a word at a time, Z counting through the page
    ldi r18, VD_CMD_LOAD_FLASH_BUFFER
    sts NVM_CMD, r18
    clr r30
    clr r31
    ldi r19, lo8(SPM_PAGESIZE / 2)
fill:
    ld r0, X+
    ld r1, X+
    spm
    adiw r30, 2
    dec r19
    brne fill
    clr r1
    ; the page erased and written: its address in RAMPZ:Z
    movw r30, r22
    out _SFR_IO_ADDR(RAMPZ), r24
    ldi r18, VD_CMD_ERASE_WRITE_APP_PAGE
    sts NVM_CMD, r18
    ldi r18, VD_CCP_SPM
    out _SFR_IO_ADDR(CCP), r18
    spm
    rcall idle
    clr r18
    sts NVM_CMD, r18
    out _SFR_IO_ADDR(RAMPZ), r18
    ret

; Waits while the NVM controller is busy.
idle:
    lds r25, NVM_STATUS
    sbrc r25, NVM_NVMBUSY_bp
    rjmp idle
    ret
