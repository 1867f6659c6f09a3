' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A variable larger than the whole RAM is said at its declaration, with the limit, rather
' than by the tool chain against the C that holds it.
Option Explicit

Private big(1 To 40000) As Byte ' expect-error: "big" needs 40000 bytes, more than the 2048 bytes of RAM

Public Sub Main()
    big(1) = 1
    Debug.Print CStr(big(1))
End Sub
