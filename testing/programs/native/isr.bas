' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' An interrupt routine declared without an access word is public, as a Sub is: it
' builds and links beside the program.
Option Explicit
Dim ticks As Byte
ISR INT0()
    ticks = ticks + 1
End ISR
Public Sub Main()
    Debug.Print CStr(ticks) ' expect-console: 0
End Sub
