' vandrel: --no-code --error-limit=1000
' Malformed declarations at module level, each reported once at its line.
Option References
Dim a1 As Byte, ' expect-error: expected variable definition following comma
Dim a2 Integer ' expect-error: expected keyword 'As'
Dim a3 As Persistent ' expect-error: expected data type following keyword Persistent
Dim a4 As ProgMem ' expect-error: expected data type following keyword Program
Dim a5 As Integer x ' expect-error: expected comma or end-of-line following Integer
Dim a6 As Integer Reference x ' expect-error: expected comma or end-of-line following Reference
Dim a7 As Integer ByRef x ' expect-error: expected comma or end-of-line following ByRef
Dim a8 As Persistent Integer x ' expect-error: expected comma or end-of-line following Integer
Dim a9 As PersistentInteger x ' expect-error: expected comma or end-of-line following PersistentInteger
Dim b1 As ByteTableData x ' expect-error: expected comma or end-of-line following ByteTableData
Dim b2 As T x ' expect-error: expected comma or end-of-line following type name
Dim b3 As T Reference x ' expect-error: expected comma or end-of-line following Reference
Dim b4 As T ByRef x ' expect-error: expected comma or end-of-line following ByRef
Dim b5 As T.U x ' expect-error: expected comma or end-of-line following type name
Dim b6 As Persistent T x ' expect-error: expected comma or end-of-line following type name
Dim b7 As Persistent T.U x ' expect-error: expected comma or end-of-line following type name
Dim b8 As BoundedString x ' expect-error: expected (<length>) following BoundedString
Dim b9 As BoundedString( ' expect-error: expected <length> following BoundedString(
Dim c1 As BoundedString(5 x ' expect-error: missing closing quote
Dim c2 As Persistent BoundedString x ' expect-error: expected (<length>) following BoundedString
Dim c3 As Persistent BoundedString( ' expect-error: expected <length> following BoundedString(
Dim c4 As Persistent BoundedString(5 x ' expect-error: missing closing quote
Dim c5 As String * ( ' expect-error: expected string length following String *
Dim c6 As New x ' expect-error: expected object type following keyword 'New'
Dim c7 As New ByteTableData x ' expect-error: expected end-of-line following Program Memory object name
Dim c8 As New BoundedString x ' expect-error: expected (<length>) following BoundedString
Dim c9 As New BoundedString( ' expect-error: expected <length> following BoundedString(
Dim d1 As New BoundedString(5 x ' expect-error: missing closing quote
Dim d2 As Byte = ' expect-error: expected value expression following '='
Dim d3 As Byte Alias ' expect-error: expected variable reference following keyword Alias
Dim d4 As Byte Based ' expect-error: expected base expression following keyword Based
Dim d5 As Byte Const x ' expect-error: expected Based following keyword Const
Dim d6 As Byte Const Based ' expect-error: expected base expression following keyword Based
Dim d7(3) As Byte = {1, } ' expect-error: expected expression following ','
Dim d8(3) As Byte = {1, 2 3} ' expect-error: expected comma or '}' following expression
Dim d9 As Byte Alias b( ' expect-error: expected expression list, identifier "b"
Dim e1 As Byte Alias b(1 x ' expect-error: missing comma, operator or right parenthesis, identifier "b"
Dim e2( As Byte ' expect-error: expected variable dimension expression
Dim e3(1 x ' expect-error: expected comma, 'To' or ')'
Dim e4(1, ) As Byte ' expect-error: expected variable dimension expression following ','
Dim e5(1 To ) As Byte ' expect-error: expected dimension expression following keyword 'To'
Dim e9 As PersistentString x ' expect-error: expected (<length>) following PersistentString
Dim f1 As PersistentString( ' expect-error: expected <length> following PersistentString(
Dim f2 As PersistentString(5 x ' expect-error: missing closing quote
Dim f3 As PersistentStructure ' expect-error: expected structure name following PersistentStructure
Dim f4 As PersistentType ' expect-error: expected structure name following PersistentType
Dim f5 As Byte Attribute x ' expect-error: expected left parenthesis following keyword Attribute
Dim f6 As Byte Attribute( ' expect-error: expected attribute list following keyword Attribute(
Dim f7 As Byte Attribute(Volatile x) ' expect-error: expected comma or right parenthesis following attribute
Dim f8 As Byte Attribute(Volatile, ) ' expect-error: expected attribute name following comma
Dim f9 As Byte Attribute(bogus) ' expect-error: unrecognized attribute "bogus"
Dim g1 As Byte Attribute("Weird:1") ' expect-error: unrecognized or invalid use of variable attribute "Weird:1"
Dim ' expect-error: expected variable name following 'Dim'
Const ' expect-error: expected an identifier following 'Const'
Const g2 As Byte = 1 g3 ' expect-error: missing comma in constant declaration list
Const g4 As Byte = 1, ' expect-error: expected constant declaration following ','
Const g5 ' expect-error: expected 'As' following identifier
Const g6 As ' expect-error: expected data type following 'As'
Const g7 As Byte ' expect-error: expected equal sign following data type
Const g8 As Byte = ' expect-error: expected expression following '='
Const g9 As Color ' expect-error: expected equal sign following data type
Const h1 As Color = ' expect-error: expected expression following '='
Enum ' expect-error: expected identifier following 'Enum'
Enum Color x ' expect-error: expected end-of-line following identifier
Structure ' expect-error: expected identifier following 'Structure'
Structure S1 x ' expect-error: expected end-of-line following identifier
Union ' expect-error: expected identifier following 'Union'
Union U1 x ' expect-error: expected end-of-line following identifier
Type ' expect-error: expected identifier following 'Type'
Type T1 x ' expect-error: expected end-of-line following identifier
Dim e6 As ByteTableData( ' expect-error: expected quoted filename following '('
Dim e7 As ByteTableData("f" x ' expect-error: expected ')' following filename
Dim e8 As ByteTableData("f
' expect-error@-1: missing closing quote
