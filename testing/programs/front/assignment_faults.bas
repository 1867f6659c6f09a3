' vandrel: --no-code --error-limit=1000
' Malformed assignments, calls and CallTask statements, each reported once at its line.
Public Structure Point
    Dim x As Integer
End Structure
Dim grid(4) As Point
Dim spot As Point
Dim taskStack(40) As Byte
Public Sub Worker()
End Sub
Public Sub Worker2(ByVal a As Byte, ByVal b As Byte)
End Sub
Public Sub Main()
    Dim i As Integer
    ' Assignments and calls
    i ) ' expect-error: expected end-of-line following identifier "i"
    i = ' expect-error: expected value expression following equal sign
    i = 1 2 ' expect-error: expected end-of-line following value expression
    spot.x 1 ' expect-error: invalid structure member reference
    spot. = 1 ' expect-error: invalid structure member reference
    grid(,) = 1 ' expect-error: array index list expected
    grid(1 2) = 1 ' expect-error: missing comma, operator or right parenthesis, identifier "grid"
    grid(1). = 2 ' expect-error: invalid structure member reference
    grid(")=") 5 ' expect-error: missing 'Call' keyword or invalid array reference
    grid(1) = ' expect-error: expected value expression following equal sign
    grid(1).x 5 = 1 ' expect-error: missing 'Call' keyword or invalid array reference
    grid(1).x. = 1 ' expect-error: invalid structure member reference
    grid(1).x = ' expect-error: expected value expression following equal sign
    grid(1).x = 1 2 ' expect-error: expected end-of-line following value expression
    Worker2 1, 2 3 ' expect-error: expected end-of-line following parameter list
    Worker2 1, ' expect-error: expected expression following ','
    @ ' expect-error: expected identifier following at sign
    @i 1 ' expect-error: expected equal sign following identifier
    @i = ' expect-error: expected value expression following equal sign
    @i = 1 2 ' expect-error: expected end-of-line following value expression
    @spot.x 1 ' expect-error: expected equal sign following identifier
    @spot.x = 1 2 ' expect-error: expected end-of-line following value expression
    @grid(,) = 1 ' expect-error: expected array index list following identifier "grid"
    @grid(1 2) = 1 ' expect-error: missing comma, operator or right parenthesis, identifier "grid"
    @grid(")=") 5 ' expect-error: invalid array reference, identifier "grid"
    @grid(1). = 2 ' expect-error: invalid structure member reference
    @grid(1) = ' expect-error: expected value expression following equal sign
    @grid(1) = 1 2 ' expect-error: expected end-of-line following value expression
    @grid(1).x 5 = 1 ' expect-error: expected equal sign following identifier
    @grid(1).x = ' expect-error: expected value expression following equal sign
    @grid(1).x = 1 2 ' expect-error: expected end-of-line following value expression
    ' CallTask
    CallTask ' expect-error: expected task Sub name following 'CallTask'
    CallTask Worker ' expect-error: expected ',' following task Sub name Worker
    CallTask Worker, ' expect-error: expected task stack name following ','
    CallTask Worker, taskStack 1 ' expect-error: expected end-of-line following task stack
    CallTask Worker, taskStack, ' expect-error: expected task stack size expression following comma
    CallTask Worker, taskStack, 40 1 ' expect-error: expected end-of-line following task stack size expression
    CallTask "Worker ' expect-error: missing closing quote
    CallTask Worker2( ' expect-error: expected parameter list following left parenthesis
    CallTask Worker2(1 ' expect-error: expected right parenthesis following parameter list
    CallTask Worker2(1) ' expect-error: expected ',' following parameter list
    CallTask Worker2(1), ' expect-error: expected task stack name following ','
    CallTask Worker2(1), taskStack 1 ' expect-error: expected end-of-line following task stack
    CallTask Worker2(1), taskStack, ' expect-error: expected task stack size expression following comma
    CallTask Worker2(1), taskStack, 40 1 ' expect-error: expected end-of-line following task stack size expression
    CallTask Worker() ' expect-error: expected ',' following parameter list
    CallTask Worker(), ' expect-error: expected task stack name following ','
    CallTask Worker(), taskStack 1 ' expect-error: expected end-of-line following task stack
    CallTask Worker(), taskStack, ' expect-error: expected task stack size expression following comma
    CallTask Worker(), taskStack, 40 1 ' expect-error: expected end-of-line following task stack size expression
End Sub
