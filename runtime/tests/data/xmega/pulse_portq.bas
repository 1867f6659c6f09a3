' Port Q of the A1 (port 15): serial bytes on its pins and its pin operations name PORTQ's
' registers.
Option Explicit

Public Sub Main()
    Dim b As Byte
    Call PinHigh(Q.2)
    Call SerialOut(&H55, Q.0, 9600)
    b = SerialIn(Q.1, 9600)
    Debug.Print CStr(b); " "; CStr(GetPin(Q.3))
End Sub
