/* Added to the linker's own script of the device: the Persistent system area and the
   user's Persistent variables come first in the EEPROM, the program's EEMEM data after
   them. The system area is padded to its fixed size so the user area starts where the
   compiler placed it. The Flash-writing routine of the runtime must lie in the boot
   section where the chip has one: elsewhere the chip ignores its writes. */
SECTIONS
{
  .vd_sys_eeprom :
  {
    KEEP(*(.vd_sys_eeprom))
    . = 32;
  } > eeprom
  .vd_usr_eeprom :
  {
    KEEP(*(.vd_usr_eeprom))
  } > eeprom
}
INSERT BEFORE .eeprom;

ASSERT(DEFINED(vdFlashWriteFloor) ? flashWrite >= vdFlashWriteFloor : 1,
       "program memory writes need the Flash-writing code in the boot section: place the .boot_block section at the end of Flash or name a boot loader")
