' vandrel: --target-device=TQ24
' Pins driven and read through the library routines, a port register written and read
' through its pin, and the port and bit of a package pin. A TQ24 has no VM routine for the
' pin mask: the compiler places its own.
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
    Call Codes(5)
End Sub

' Package pin 5 of a TQ24 is bit 7 of port C.
Private Sub Codes(ByVal pin As Byte)
    Debug.Print CStr(PortBit(pin)); " "; CStr(PortMask(pin)); " "; CStr(PortBit(2, 5)) ' expect-console: 151 128 149
End Sub
