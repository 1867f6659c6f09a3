; The Flash page write, kept in the block at the end of program memory that the build
; places in the boot section (only code there may rewrite Flash on the chips that have
; one). It calls nothing outside the block: while a page is written, the rest of program
; memory cannot be read. The caller keeps interrupts off, for their vectors are out there.
; The build requests it by name (flashWrite) when a program writes program memory without
; a boot loader that does it; the runtime calls it as vd_writeFlashPage, the name a boot
; loader's routine takes otherwise.
;
;   void flashWrite(uint32_t page, const uint8_t* data)
;
; erases the page at the page-aligned byte address, fills the page buffer from the RAM at
; data, writes it, and makes the application section readable again.
#include <avr/io.h>

#if defined(SPMEN)
#define VD_SPM_ENABLE SPMEN
#else
#define VD_SPM_ENABLE SELFPRGEN
#endif

; The control register lies in the I/O space, or beyond it (the ATmega64 and 128, the
; AT90CAN): then a load or store reaches it, still within the four cycles before spm.
#if SPMCSR < 0x60
#define VD_SPM_PUT(r) out _SFR_IO_ADDR(SPMCSR), r
#define VD_SPM_GET(r) in r, _SFR_IO_ADDR(SPMCSR)
#else
#define VD_SPM_PUT(r) sts SPMCSR, r
#define VD_SPM_GET(r) lds r, SPMCSR
#endif

#if defined(RWWSRE)
; On a chip with a boot section the routine works only from there: the linker script
; refuses a program that places it lower than the last 256 bytes of Flash, which lie in
; the smallest boot section.
    .global vdFlashWriteFloor
    .set vdFlashWriteFloor, FLASHEND + 1 - 256
#endif

    .section .boot_block,"ax",@progbits
    .global flashWrite
    .global vd_writeFlashPage
flashWrite:
vd_writeFlashPage:
#if defined(RAMPZ)
    out _SFR_IO_ADDR(RAMPZ), r24
#endif
    movw r30, r22
    ldi r18, _BV(PGERS) | _BV(VD_SPM_ENABLE)
    rcall step
    movw r26, r20
    ldi r19, SPM_PAGESIZE / 2
fill:
    ld r0, X+
    ld r1, X+
    ldi r18, _BV(VD_SPM_ENABLE)
    rcall step
    adiw r30, 2
    dec r19
    brne fill
    clr r1
    movw r30, r22
    ldi r18, _BV(PGWRT) | _BV(VD_SPM_ENABLE)
    rcall step
#if defined(RWWSRE)
    ldi r18, _BV(RWWSRE) | _BV(VD_SPM_ENABLE)
    rcall step
#endif
    ret

; One self-programming step with the command in r18, once the previous one has ended;
; returns when this one has ended too.
step:
    rcall idle
    VD_SPM_PUT(r18)
    spm
idle:
    VD_SPM_GET(r25)
    sbrc r25, VD_SPM_ENABLE
    rjmp idle
    ret
