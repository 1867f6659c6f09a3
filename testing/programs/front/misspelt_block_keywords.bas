' A block's first keyword misspelt reads as a call, and the block's end then has no
' beginning: after that error a notice, at the misspelt word's own line, asks after the
' keyword, for each such word of the procedure so far (once).
Public Sub Main()
    Dim x As Integer
    Whille x < 3 ' expect-notice: is "Whille" a misspelt While?
        x = x + 1
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
End Sub

Sub Pick(ByVal n As Integer)
    Selct n ' expect-notice: is "Selct" a misspelt Select?
    Case 1 ' expect-error: 'Case' with no corresponding 'Select'
        n = 2
    End Select ' expect-error: 'End Select' with no corresponding 'Select'
End Sub

' A word spelt like no keyword asks nothing; nor do the words of an earlier procedure.
Sub Count(ByVal n As Integer)
    Pick n
    Whiel n > 0 ' expect-notice: is "Whiel" a misspelt While?
        n = n - 1
    Wend ' expect-error: 'Wend' with no corresponding 'While'
    Iff n = 0 ' expect-notice: is "Iff" a misspelt If?
        n = 1
    End If ' expect-error: 'End If' with no corresponding 'If'
End Sub
