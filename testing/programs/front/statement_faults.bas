' vandrel: --no-code --error-limit=1000
' Malformed statements inside a procedure, each reported once at its line. A head with a
' fault opens no block, so its closing line has nothing to close; a closing line with a
' fault closes nothing, so the block is reported open where the procedure ends.
Option References
Public Sub Main()
    Dim i As Integer, a(5) As Byte
    If ' expect-error: expected expression following 'If'
    End If ' expect-error: 'End If' with no corresponding 'If'
    If i x ' expect-error: expected 'Then' following expression
    End If ' expect-error: 'End If' with no corresponding 'If'
    If i Then
    ElseIf ' expect-error: expected expression following 'ElseIf'
    ElseIf i x ' expect-error: expected 'Then' following expression
    ElseIf i Then x ' expect-error: expected end-of-line following 'Then'
    Else x ' expect-error: expected end-of-line following 'Else'
    End If x ' expect-error: expected end-of-line following 'End If'
    Do x ' expect-error: expected 'Do' or 'Do While'
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
    Do While ' expect-error: expected expression following 'Do While'
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
    Do While i x ' expect-error: expected end-of-line following expression
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
    Do Until ' expect-error: expected expression following 'Do Until'
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
    Do Until i x ' expect-error: expected end-of-line following expression
    Loop ' expect-error: 'Loop' with no corresponding 'Do'
    Do
    Loop x ' expect-error: expected end-of-line following 'Loop'
    Do
    Loop Until ' expect-error: expected expression following 'Until'
    Do
    Loop Until i x ' expect-error: expected end-of-line following expression
    Do
    Loop While ' expect-error: expected expression following 'While'
    Do
    Loop While i x ' expect-error: expected end-of-line following expression
    While ' expect-error: expected expression following 'While'
    Wend ' expect-error: 'Wend' with no corresponding 'While'
    While i x ' expect-error: expected end-of-line following expression
    Wend ' expect-error: 'Wend' with no corresponding 'While'
    While i
    Wend x ' expect-error: expected end-of-line following 'Wend'
    Atomic x ' expect-error: expected end-of-line following Atomic
    End Atomic ' expect-error: 'End Atomic' with no corresponding 'Atomic'
    Atomic
    End Atomic x ' expect-error: expected end-of-line following End Atomic
    For ' expect-error: expected iteration variable following 'For'
    Next
    For i x ' expect-error: expected equal sign following iteration variable "i"
    Next
    For i = ' expect-error: expected iteration start expression following equal sign
    Next
    For i = 1 x ' expect-error: expected 'To' following iteration start expression
    Next
    For i = 1 To ' expect-error: expected iteration end expression following 'To'
    Next
    For i = 1 To 5 x ' expect-error: expected end-of-line following iteration end expression
    Next
    For i = 1 To 5 Step ' expect-error: expected expression following 'Step'
    Next
    For i = 1 To 5 Step 1 x ' expect-error: expected end-of-line following step expression
    Next
    For i = 1 To 5
    Next x y ' expect-error: expected end-of-line following identifier
    For i = 1 To 5
    Next 5 ' expect-error: expected end-of-line following 'Next'
    Select x ' expect-error: expected case keyword
    End Select ' expect-error: 'End Select' with no corresponding 'Select'
    Select Case ' expect-error: expected case selection expression
    End Select ' expect-error: 'End Select' with no corresponding 'Select'
    Select Case i x ' expect-error: expected end-of-line following case selection expression
    End Select ' expect-error: 'End Select' with no corresponding 'Select'
    Select Case i
    Case ' expect-error: expected case expression or 'Case Else'
    Case 1 x ' expect-error: expected 'To' or ',' following case value expression
    Case 1, ' expect-error: expected case value expression following ','
    Case 1 To ' expect-error: expected expression following 'To'
    Case 1 To 3 x ' expect-error: expected ',' following case range expression
    Case Is ' expect-error: expected conditional operator following 'Is'
    Case Is > ' expect-error: expected expression following conditional operator
    Case Else x ' expect-error: expected end-of-line following 'Case Else'
    End Select x ' expect-error: expected end-of-line following 'End Select'
    Call ' expect-error: expected subroutine name following 'Call'
    Call Main x ' expect-error: expected end-of-line following subroutine name and parameter list
    Goto ' expect-error: expected target label following 'Goto'
    Goto here x ' expect-error: expected end-of-line following target label "here"
    Exit ' expect-error: expected exit type following 'Exit'
    For i = 1 To 2
        Exit For x ' expect-error: expected end-of-line following 'Exit For'
    Next
    Do
        Exit Do x ' expect-error: expected end-of-line following 'Exit Do'
    Loop
    Exit Sub x ' expect-error: expected end-of-line following 'Exit Sub'
    Exit Function x ' expect-error: expected end-of-line following 'Exit Function'
    With ' expect-error: expected identifier following 'With'
    With Register x ' expect-error: expected end-of-line following 'Register'
    With i x ' expect-error: expected end-of-line following 'With <identifier>'
    With a( ' expect-error: expected expression list, identifier "a"
    With a(1 x ' expect-error: missing comma, operator or right parenthesis, identifier "a"
    With i
    End With x ' expect-error: expected end-of-line following 'End With'
    Debug.Print i x ' expect-error: expected one or more string expressions separated by a semicolon
    Debug.Print i; ) ' expect-error: expected string expression following semicolon
    Console.Write ' expect-error: expected '(' following 'Console.Write'
    Console.Write( ' expect-error: expected string expression following '('
    Console.Write(i x ' expect-error: expected ')' following string expression
    Console.Write(i) x ' expect-error: expected end-of-line following ')'
    Console.WriteLine ' expect-error: expected '(' following 'Console.WriteLine'
    Console.WriteLine( ' expect-error: expected string expression following '('
    Console.WriteLine(i x ' expect-error: expected ')' following string expression
    Console.WriteLine(i) x ' expect-error: expected end-of-line following ')'
End Sub ' expect-error: expected 'End With' for 'With' statement at line 102 ' expect-error: 'Select' at line 74 has no corresponding 'End Select'
