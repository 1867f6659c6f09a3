' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed: x = Not CLng(-v), v an UnsignedLong holding 2147483648, is 2147483647,
' but the native build took "x < 2147483647" as True: the C compiler had rewritten the
' complement of the negation that the cast made signed as a signed step that must not
' overflow (v - 1) and compared on that ground. The complement of a signed type is now
' taken where the C compiler cannot see its operand's text (wrapped_signed_steps.bas
' holds its siblings).
Option Explicit
Public v As UnsignedLong

Private Sub SetUp()
    v = 2147483648
End Sub

Public Sub Main()
    Dim x As Long
    Call SetUp()
    x = Not CLng(-v)
    Debug.Print CStr(x); " "; CStr(x < 2147483647) ' expect-console: 2147483647 False
End Sub
