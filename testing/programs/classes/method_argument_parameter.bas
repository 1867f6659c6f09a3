' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000
' A method call whose argument reads a ByVal parameter of the calling procedure builds
' natively (the parameter is laid out although only the argument reads it). Found by the
' whole-program generator (seeds 100176 and 7700057).
Option Explicit
Class C
    Public v As Integer
    Public Sub SetAt(ByVal x As Integer)
        v = x
    End Sub
End Class
Private o As C

Private Sub P(ByVal a As Integer)
    Call o.SetAt(a)
End Sub

Public Sub Main()
    Call P(4)
    Debug.Print CStr(o.v) ' expect-console: 4
End Sub
