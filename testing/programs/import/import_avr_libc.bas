' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The C library's own headers: the CRC routines of util/crc16.h and the EEPROM size of
' avr/eeprom.h, called and printed on the chip.
#import C "/usr/lib/avr/include/util/crc16.h"
#import C "/usr/lib/avr/include/avr/eeprom.h" "#E2END"

Public Sub Main()
    Dim crc As UnsignedInteger
    crc = &HFFFF
    crc = _crc16_update(crc, &H31)
    crc = _crc16_update(crc, &H32)
    Debug.Print "crc "; crc ' expect-console: crc 62869
    Debug.Print "ibutton "; _crc_ibutton_update(0, &H5A) ' expect-console: ibutton 165
    Debug.Print "eeprom end "; E2END ' expect-console: eeprom end 1023
End Sub
