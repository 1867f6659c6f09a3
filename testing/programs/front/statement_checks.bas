' vandrel: --no-code --error-limit=1000
' Statements that parse but do not fit where they stand (an open block names its end).
Dim spot As Integer
Public Sub Main()
    Dim i As Integer
    If i = 1 Then
        End ' expect-error: expected 'End If'
    End If
    While i < 3
        End ' expect-error: expected 'Wend'
    Wend
    Select Case i
    Case 1
        End ' expect-error: expected 'End Select'
    End Select
    End ' expect-error: expected 'End Sub' ' expect-error: unexpected 'End' statement
    End 5 ' expect-error: expected 'End Sub' ' expect-error: unexpected 'End' statement
    With spot
        End ' expect-error: expected 'End With' ' expect-error: expected 'End Sub' ' expect-error: unexpected 'End' statement
        With spot ' expect-error: a 'With' statement is already active (see line 18)
    End With
    End With ' expect-error: 'End With' with no corresponding 'With'
    Exit Function ' expect-error: 'Exit Function' is only valid in a function
    Exit Do ' expect-error: 'Exit Do' is only valid in a Do loop
    Exit For ' expect-error: 'Exit For' is only valid in a For loop
Again:
Again: ' expect-error: duplicate of label defined on line 26
    Goto Again
End Sub
Public Function F() As Integer
    Exit Sub ' expect-error: 'Exit Sub' is only valid in a subroutine
    End ' expect-error: expected 'End Function' ' expect-error: unexpected 'End' statement
End Function
End ' expect-error: Unexpected 'End' statement
