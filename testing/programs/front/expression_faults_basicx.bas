' vandrel: --no-code --error-limit=1000 --language=basicx
' Malformed expressions, each reported once at its line; the statement that holds one
' builds nothing of it.
Dim grid(4) As Integer
Dim spot As Integer
Dim text As String
Public Function Pick(ByVal n As Integer) As Integer
    Pick = n
End Function
Public Sub Main()
    Dim i As Integer
    i = i Xor ' expect-error: expected expression following 'Xor'
    i = i Or ' expect-error: expected expression following 'Or'
    i = i And ' expect-error: expected expression following 'And'
    i = i = ' expect-error: expected expression following '='
    i = i < ' expect-error: expected expression following '<'
    i = i > ' expect-error: expected expression following '>'
    i = i <> ' expect-error: expected expression following '<>'
    i = i >= ' expect-error: expected expression following '>='
    i = i <= ' expect-error: expected expression following '<='
    i = i & ' expect-error: expected expression following '&'
    i = i + ' expect-error: expected expression following '+'
    i = i - ' expect-error: expected expression following '-'
    i = i Mod ' expect-error: expected expression following 'Mod'
    i = i \ ' expect-error: expected expression following '\'
    i = i * ' expect-error: expected expression following '*'
    i = i / ' expect-error: expected expression following '/'
    i = i ^ ' expect-error: expected expression following '^'
    i = Not ' expect-error: expected expression following 'Not'
    i = - ' expect-error: expected expression following '-'
    i = + ' expect-error: expected expression following '+'
    i = ( ' expect-error: unexpected token following '('
    i = (i, 2) ' expect-error: unexpected ',' following expression (possibly missing 'Call')
    i = (i ' expect-error: expected ')'
    i = Pick( ' expect-error: expected expression list, identifier "Pick"
    i = Pick(1 2 ' expect-error: missing comma, operator or right parenthesis, identifier "Pick"
    i = grid(,).x ' expect-error: expected expression list, identifier "grid"
    i = grid(1 2).x ' expect-error: missing comma, operator or right parenthesis, identifier "grid"
    i = @ ' expect-error: expected identifier following '@'
    i = @Pick( ' expect-error: expected expression list, identifier "Pick"
    i = @Pick(1 2 ' expect-error: missing comma, operator or right parenthesis, identifier "Pick"
    i = @grid(,).x ' expect-error: expected expression list, identifier "grid"
    i = @grid(1 2).x ' expect-error: missing comma, operator or right parenthesis, identifier "grid"
    i = spot.x( ' expect-error: expected expression list following ".("
    i = spot.x(1 2 ' expect-error: missing comma, operator or right parenthesis following expression list
    text = "open ' expect-error: missing closing quote
    i = Pick(1, ' expect-error: expected expression following ','
End Sub
