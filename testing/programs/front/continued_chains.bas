' vandrel: --no-code
' An expression continued over several lines is placed at the line where it ends: a fault
' anywhere in it, in an operand, an argument, a parenthesised part or an operand of Not or
' a sign, is said there.
Option Explicit

Private Function Twice(ByVal v As Long) As Long
    Twice = v * 2
End Function

Public Sub Main()
    Dim x As Long, i As Long, s As String, b As Byte
    i = CLng(Timer)
    x = i _
        + "a" _
        + i * 2 _
        + i _
        + i ' expect-error: operator + type conflict;  left: Long, right: String
    x = i _
        + Twice(s _
        , 1) _
        + i _
        + i ' expect-error: function "Twice", type conflict parameter 1, formal:Long, actual:String ' expect-error: function "Twice" requires 1 parameter, 2 provided
    x = Twice(i _
        + i _
        + s) _
        + i ' expect-error: operator + type conflict;  left: Long, right: String
    b = 200 _
        + 100 _
        + 1 ' expect-warning(3): an assigned data value exceeds allowable range
    x = i _
        * 2 _
        + (y _
        + 1) ' expect-error: reference to undefined identifier "y"
    If i _
       And s _
       Or i Then x = 1 ' expect-error: operator And requires integral or boolean operands
    x = i + Twice(i _
        + 1 _
        , 2) ' expect-error: function "Twice" requires 1 parameter, 2 provided
    ' Operands under Not, a sign or parentheses, each of which nests the rest of the chain.
    x = Not i _
        + Not s _
        + Not i ' expect-error: operator + type conflict;  left: String, right: Long
    x = -i _
        + -(i _
        + s) _
        + i ' expect-error: operator + type conflict;  left: Long, right: String
    x = Not (i _
        + -s) _
        + i ' expect-error: operator - requires a numeric operand
    Debug.Print CStr(x)
End Sub
