' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Persistent variables start as the EEPROM file sets them (every byte 1 here) and keep
' what is stored in them.
Option Explicit
Option EmitUserPersistent 1

Public Counter As Persistent Integer
Public Total As Persistent Long
Public Flag As Persistent Byte

Public Sub Main()
    Debug.Print Counter; " "; Total; " "; Flag ' expect-console: 257 16843009 1
    Counter = Counter + 1
    Total = -123456
    Flag = 7
    Debug.Print Counter; " "; Total; " "; Flag ' expect-console: 258 -123456 7
End Sub
