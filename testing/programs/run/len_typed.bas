' Len of a String takes the type the expression around it wants: its value is the same
' folded on constants and computed on variables set at run time.
Option Explicit

Private Const kS As String = "abcdef"
Private Const kI As Integer = -4
Private vS As String, vI As Integer

Private Sub SetUp()
    vS = "abcdef"
    vI = -4
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(Len(kS) Mod kI); " "; CStr(Len(vS) Mod vI) ' expect-console: 2 2
    Debug.Print CStr(Len(kS) \ kI); " "; CStr(Len(vS) \ vI) ' expect-console: -1 -1
    Debug.Print CStr(kI * Len(kS)); " "; CStr(vI * Len(vS)) ' expect-console: -24 -24
End Sub
