' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (native; a sibling of method_argument_unwritten_variable.bas): a method call
' whose argument reads a ByVal parameter of the calling procedure stops the native build
' with "Internal Error: no means to generate code for the value of "a"" (an expression
' of it, as a + 1: "... for expression"); the TQVM build is right, and so is a local
' variable or a copy of the parameter in its place. Reduced from seeds 100176 and
' 7700057 (in 100176 the call stood before a constant ElseIf, which plays no part).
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
