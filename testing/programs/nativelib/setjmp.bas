' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' SetJmp and LongJmp natively: the C library's jump buffer, set once and jumped back to with
' a value.
Option Explicit

Dim jump(1 To 40) As Byte
Dim tries As Byte

Public Sub Main()
    Dim r As Integer
    r = SetJmp(jump)
    tries = tries + 1
    Debug.Print CStr(tries); " "; CStr(r) ' expect-console: 1 0
    If r = 0 Then
        Call LongJmp(jump, 5) ' expect-console: 2 5
    End If
End Sub
