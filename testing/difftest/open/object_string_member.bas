' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): a String member of an object (or of an element of an array of
' objects) assigned outside its class is passed to vdStrCopy by value, not by address:
' the C build fails with "incompatible type for argument 1 of 'vdStrCopy'". The same
' member of a structure builds, and the TQVM build prints the right lines.
Option Explicit
Class S6
    Public m7 As String
    Public m8 As Integer
End Class
Private r As S6
Private ra(1 To 2) As S6

Public Sub Main()
    r.m7 = "ab"
    ra(2).m7 = r.m7 & "c"
    Debug.Print r.m7; " "; ra(2).m7 ' expect-console: ab abc
End Sub
