' A Case range whose bounds are bit operations: each bound is compared whole, so the
' range of "a And 3 To b Or 4" with a = 6 and b = 9 is 2 To 13 on both back ends.
Option Explicit

Private Sub Classify(ByVal a As Integer, ByVal b As Integer, ByVal x As Integer)
    Select Case x
    Case a And 3 To b Or 4
        Debug.Print "in "; CStr(x)
    Case a Xor 1 To 20
        Debug.Print "high "; CStr(x)
    Case Else
        Debug.Print "out "; CStr(x)
    End Select
End Sub

Public Sub Main()
    Classify 6, 9, 1 ' expect-console: out 1
    Classify 6, 9, 2 ' expect-console: in 2
    Classify 6, 9, 13 ' expect-console: in 13
    Classify 6, 9, 14 ' expect-console: high 14
    Classify 6, 9, 21 ' expect-console: out 21
End Sub
