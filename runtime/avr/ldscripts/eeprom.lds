  /* The Persistent system area and the user's Persistent variables come first in the
     EEPROM, the program's EEMEM data after them. The system area is padded to its fixed
     size so the user area starts where the compiler placed it. */
  .vd_sys_eeprom :
  {
    KEEP(*(.vd_sys_eeprom))
    . = 32;
  } > eeprom
  .vd_usr_eeprom :
  {
    KEEP(*(.vd_usr_eeprom))
  } > eeprom
