' vandrel: --target-device=TQ24
' Pins driven and read through the library routines, and a port register written and
' read through its pin.
Option Explicit

Public Sub Main()
    Dim x As Byte, p As Byte
    p = 5
    Call PutPin(p, 1)
    Debug.Print CStr(GetPin(p)) ' expect-console: 1
    Call PutPin(p, 0)
    Debug.Print CStr(GetPin(p)) ' expect-console: 0
    Register.DDR(C.5) = &H20
    x = Register.DDR(C.5)
    Debug.Print CStr(x) ' expect-console: 32
End Sub
