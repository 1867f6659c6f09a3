/* The Flash-writing routine of the runtime must lie in the boot section where the chip
   has one: elsewhere the chip ignores its writes. A routine that the linker dropped, for
   no code that is kept calls it (a write after a call that never returns), reads as
   address 0, where the vectors lie, and needs no place. */
ASSERT(DEFINED(vdFlashWriteFloor) ? flashWrite == 0 || flashWrite >= vdFlashWriteFloor : 1,
       "program memory writes need the Flash-writing code in the boot section: place the .boot_block section at the end of Flash or name a boot loader")
