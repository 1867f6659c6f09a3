' Mid from the position 0 is the empty String, folded on constants and computed on
' variables set at run time.
Option Explicit

Private Const kS As String = "abcdef"
Private vS As String, vP As Integer

Private Sub SetUp()
    vS = "abcdef"
    vP = 0
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "["; Mid(kS, 0, 2); "] ["; Mid(vS, vP, 2); "]" ' expect-console: [] []
    Debug.Print "["; Mid(kS, 0); "] ["; Mid(vS, vP); "]" ' expect-console: [] []
    Debug.Print "["; Mid(kS, 5); "] ["; Mid(vS, vP + 5); "]" ' expect-console: [ef] [ef]
    Debug.Print "["; Mid(kS, 7, 1); "] ["; Mid(vS, vP + 7, 1); "]" ' expect-console: [] []
End Sub
