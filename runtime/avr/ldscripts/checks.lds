/* The Flash-writing routine of the runtime must lie in the boot section where the chip
   has one: elsewhere the chip ignores its writes. */
ASSERT(DEFINED(vdFlashWriteFloor) ? flashWrite >= vdFlashWriteFloor : 1,
       "program memory writes need the Flash-writing code in the boot section: place the .boot_block section at the end of Flash or name a boot loader")
