' vandrel: --no-code
' The selection's type, the cases' types and values, and the place of Case Else.
Option Explicit
Public Sub Main()
    Dim i As Integer, s As String, b As Boolean, a(2) As Byte
    Select Case a ' expect-error: array "a" requires 1 index expression
    Case 1
    End Select
    Select Case i
    Case "one" ' expect-error: select/case type conflict; select:Integer, case:String
    Case 2 To 4, Is > 9
    Case Else
    Case 5 ' expect-error: cases following 'Case Else' are not allowed
    Case Else ' expect-error: the multiple default cases are not allowed
    End Select
    Select Case b
    Case 0 To 1 ' expect-error: case range expression are not valid with Boolean expressions
    Case Is > b ' expect-error: invalid operator for Boolean selection expression
    End Select
    Select Case s
    Case "a" To "f", "z"
    Case Is <> "q"
    End Select
    Select Case i
    Case Else
    End Select
End Sub
