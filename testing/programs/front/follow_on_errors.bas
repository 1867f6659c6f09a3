' A faulty operand or argument is reported once: the expression or call around it says
' nothing more. An untyped literal is named as what was written, an integer or a real
' constant.
Public Sub Main()
    Dim s As String
    Dim i As Integer
    Dim b As Boolean
    Dim x As Single
    b = (s + 1 = 3) ' expect-error: operator + type conflict;  left: String, right: integer constant
    i = (s * 1.5) + 2 ' expect-error: operator * type conflict;  left: String, right: real constant
    b = (i / 2 > 1) ' expect-error: operator / requires two Single operands
    i = (s + 1) \ 2 ' expect-error: operator + type conflict;  left: String, right: integer constant
    i = CInt(Foo.Bar) ' expect-error: reference to undefined identifier "Foo"
    x = Sin(3) ' expect-error: function "Sin", type conflict parameter 1, formal:Single, actual:integer constant
    Debug.Print s; CStr(i); CStr(b); CStr(x)
End Sub
