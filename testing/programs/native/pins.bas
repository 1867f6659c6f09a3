' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Pins named by package number (through the pin table) or by port and bit, driven,
' toggled and read back; a pin known only at run time too.
Option Explicit

Private led As Byte

Private Sub Choose()
    led = 25
End Sub

Public Sub Main()
    Call Choose()
    Call PutPin(25, 1)
    Debug.Print CStr(GetPin(25)); CStr(GetPin(C.2)) ' expect-console: 11
    Call PutPin(C.2, 0)
    Debug.Print CStr(GetPin(25)) ' expect-console: 0
    Call PutPin(led, 4)
    Debug.Print CStr(GetPin(led)) ' expect-console: 1
    Call PutPin(led, 4)
    Debug.Print CStr(GetPin(led)) ' expect-console: 0
End Sub
