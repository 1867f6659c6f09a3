' vandrel: --no-code --error-limit=1000
' Malformed procedure heads and ends. A head that fails before its parameters closes the
' procedure: its End line then stands alone at module level.
Option References
Sub ' expect-error: expected identifier following 'Sub'
End Sub ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Sub S1 ' expect-error: expected '(' following subroutine name
End Sub ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Sub S2(ByVal , x) ' expect-error: parameter 1, expected identifier following ByVal
End Sub ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Sub S3(ByRef ) ' expect-error: parameter 1, expected identifier following ByRef
End Sub ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Sub S4(, x) ' expect-error: expected ByVal, ByRef or identifier following '('
End Sub
Sub S5(a As Byte, , b As Byte) ' expect-error: parameter 2, expected ByVal, ByRef or identifier following ','
End Sub
Sub S6(a x) ' expect-error: parameter 1, expected '()' or 'As' following parameter name
End Sub
Sub S7(a x As Byte, b As Byte) ' expect-error: parameter 1, expected '()' or 'As' following parameter name
End Sub
Sub S8(a( As Byte) ' expect-error: parameter 1, expected '()' following parameter name
End Sub
Sub S9(a() x) ' expect-error: parameter 1, expected '()' following parameter name
End Sub
Sub T1(a As ) ' expect-error: parameter 1, expected data type following 'As'
End Sub
Sub T2(a As Byte = ) ' expect-error: expected constant expression following '='
End Sub
Sub T3(a As Byte Reference, b As Color Reference) ' expect-error: parameter 1, 'Reference' attribute not allowed ' expect-error: parameter 2, 'Reference' attribute not allowed
End Sub
Sub T4(a As Byte x ' expect-error: missing comma or right parenthesis on formal parameter list
End Sub
Sub T5() x ' expect-error: unexpected extra characters following formal parameter list
End Sub
Sub T6()
    5 ' expect-error: expected statement or 'End Sub'
End Sub ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Sub T7()
End Sub x ' expect-error: expected end-of-line following 'End Sub'
Sub T8() Attribute x ' expect-error: expected left parenthesis following keyword Attribute
End Sub
Sub T9() Attribute( ' expect-error: expected attribute list following keyword Attribute(
End Sub
Sub U1() Attribute(Inline x) ' expect-error: expected comma or right parenthesis following attribute
End Sub
Sub U2() Attribute(Inline ' expect-error: expected right parenthesis following attribute list
End Sub
Sub U3() Attribute(Inline, ) ' expect-error: expected attribute name following comma
End Sub
Sub U4() Attribute(Bogus) ' expect-error: unrecognized attribute "Bogus"
End Sub
Sub U5() Attribute(ISR) ' expect-error: unrecognized attribute "ISR"
End Sub
Sub U6() Based ' expect-error: expected expression following 'Based'
End Sub
Sub U7() Alias ' expect-error: expected identifier or string following 'Alias'
End Sub
Sub U8() : ' expect-error: expected constructor invocation following ':'
End Sub
Sub U9() : ( ' expect-error: expected constructor parameter list following ': ('
End Sub
Sub V1() : (1 x ' expect-error: expected ')' following constructor parameter list
End Sub
Sub V2() : m x ' expect-error: expected constructor parameter list following identifier
End Sub
Sub V3() : m( ' expect-error: expected constructor parameter list following '('
End Sub
Sub V4() : m(1 x ' expect-error: expected ')' following constructor parameter list
End Sub
Sub V5() : (1) ' expect-error@+1: a constructor expression list is only allowed within a class definition
End Sub
Sub V6() : () ' expect-error@+1: a constructor expression list is only allowed within a class definition
End Sub
Sub V7() : m(1) ' expect-error@+1: a constructor expression list is only allowed within a class definition
End Sub
Sub V8() : m() ' expect-error@+1: a constructor expression list is only allowed within a class definition
End Sub
Sub V9() Const
End Sub
Function ' expect-error: expected identifier following 'Function'
End Function ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Function F1 ' expect-error: expected '(' following function name
End Function ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Function F2() ' expect-error: expected 'As <type>' following parameter list
End Function
Function F3() Const ' expect-error: expected 'As <type>' following Const
End Function
Function F4() As Byte x ' expect-error: unexpected extra characters following function type
End Function
Function F5() As Byte ByRef x ' expect-error: unexpected extra characters following 'ByRef'
End Function
Function F6() Const As Byte x ' expect-error: unexpected extra characters following function type
End Function
Function F7() Const As Byte ByRef x ' expect-error: unexpected extra characters following 'ByRef'
End Function
Function F8() As ' expect-error: expected function data type following 'As'
End Function
Function F9(a As Byte x ' expect-error: missing comma or right parenthesis on formal parameter list
End Function
Function G1() As Byte
    5 ' expect-error: expected statement or 'End Function'
End Function ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Function G2() As Byte
End Function x ' expect-error: expected end-of-line following 'End Function'
Function G3() As UnsignedInteger
    Set ' expect-error: expected identifier following 'Set'
End Function
Function G4() As UnsignedInteger
    Set G4 x ' expect-error: expected equal sign following identifier
End Function
Function G5() As UnsignedInteger
    Set G5 = x ' expect-error: expected 'New' following equal sign
End Function
Function G6() As UnsignedInteger
    Set G6 = New x ' expect-error: expected class data type 'New'
End Function
Function G7() As UnsignedInteger
    Set Other = New UnsignedInteger ' expect-error: the Set statement identifier "Other" does not match the function name
End Function
Declare ' expect-error: expected Sub, Function or an identifier following keyword Declare
Declare Sub ' expect-error: expected an identifier following keyword Sub
Declare Sub D1 x ' expect-error: expected Alias or a left parenthesis following identifier
Declare Sub D2 Alias ' expect-error: expected a string following keyword Alias
Declare Sub D3 Alias "d3" x ' expect-error: expected a left parenthesis following keyword Alias <string>
Declare Function ' expect-error: expected an identifier following keyword Sub
Declare Function D4 x ' expect-error: expected Alias or a left parenthesis following identifier
Declare Function D5 Alias ' expect-error: expected a string following keyword Alias
Declare Function D6 Alias "d6" x ' expect-error: expected a left parenthesis following keyword Alias <string>
Declare D7 ' expect-error: expected a left parenthesis or 'As <type>' following identifier "D7"
Declare D8 As ' expect-error: expected a basic type following 'As'
Declare D9(3) As ' expect-error: expected a basic type following 'As'
Declare E1 As Byte x ' expect-error: expected end-of-line following type
Declare E2(3) As Byte x ' expect-error: expected end-of-line following type
Declare E3 As Byte Alias ' expect-error: expected string following keyword Alias
Declare Sub E4 Alias "e4" () Alias "other" ' expect-error: only one Alias is allowed
