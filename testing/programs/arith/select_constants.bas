' Select Case on an untyped constant expression, on a library call of constants and a
' variable, and on an integer constant with negative case values.
Option Explicit

Private vF As Single

Private Sub SetUp()
    vF = 0.5
End Sub

Public Sub Main()
    Call SetUp()
    Select Case (Not 127)
    Case Is <> 25
        Debug.Print "a" ' expect-console: a
    End Select
    Select Case Max(0.1, vF)
    Case Is > 0.3
        Debug.Print "b" ' expect-console: b
    Case Else
        Debug.Print "c"
    End Select
    Select Case 2
    Case (-2) To 191213255 ' expect-warning(7): this Case will always be selected
        Debug.Print "case0" ' expect-console: case0
    Case 26 To 1930519665 ' expect-warning(7): this Case will never be selected
        Debug.Print "case1"
    Case 1041855850, 45, (-74) ' expect-warning(7): this Case will never be selected
        Debug.Print "case2"
    Case Is <= (-1176846524) ' expect-warning(7): this Case will never be selected
        Debug.Print "case3"
    End Select
End Sub
