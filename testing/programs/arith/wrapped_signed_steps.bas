' Integer and Long steps that wrap around keep the wrapped value in every later step, on
' both back ends: the complement (Not, Xor -1), quotient and remainder of a value negated,
' decremented or cast past its type's end compute with the value it wrapped to, and so
' do the comparisons of their results; sums, products and a For counter that step past
' the end wrap around as well.
Option Explicit

Private v As UnsignedLong, u As UnsignedInteger, a As Long, i As Integer
Private m As Long, k As Integer, x As Long, y As Integer

Private Sub SetUp()
    v = 2147483648
    u = 32768
    a = -2147483648
    i = -32768
    m = 2147483647
    k = 32767
End Sub

Public Sub Main()
    Dim c As Long, n As Integer, count As Byte
    Call SetUp()
    ' Complements of negated and decremented values, stored and compared.
    x = Not CLng(-v)
    Debug.Print CStr(x); " "; CStr(x < 2147483647); " "; CStr((Not CLng(-v)) < 0) ' expect-console: 2147483647 False False
    y = Not CInt(-u)
    Debug.Print CStr(y); " "; CStr(y < 32767); " "; CStr((Not CInt(-u)) < 0) ' expect-console: 32767 False False
    x = Not (a - 1)
    y = Not (i - 1)
    Debug.Print CStr(x); " "; CStr(x > 0); " "; CStr((Not (a - 1)) > 0); " "; CStr(y); " "; CStr((Not (i - 1)) > 0) ' expect-console: -2147483648 False False -32768 False
    Debug.Print CStr((CLng(-v) Xor -1) < 0); " "; CStr((-1 Xor CInt(-u)) < 0); " "; CStr(((a - 1) Xor -1) > 0) ' expect-console: False False False
    ' Quotients and remainders of negated values.
    Debug.Print CStr(CLng(-v) \ 2); " "; CStr((-a) \ 2); " "; CStr(CInt(-u) \ 2); " "; CStr((-i) \ 2) ' expect-console: -1073741824 -1073741824 -16384 -16384
    Debug.Print CStr((CLng(-v) Or 0) \ 2); " "; CStr(CLng(-v) Mod 3); " "; CStr(CInt(-u) Mod -5) ' expect-console: -1073741824 -2 -3
    Debug.Print CStr(-(-a) < 0); " "; CStr(Abs(-a) < 0); " "; CStr((-a) * 2); " "; CStr(Abs(i) \ 4) ' expect-console: True True 0 -8192
    ' Products and increments past the end.
    Debug.Print CStr(m * 2 < 0); " "; CStr(m + 1 < m); " "; CStr(k * 2 < 0); " "; CStr(k + 1 < k) ' expect-console: True True True True
    x = m + 1
    y = k + 1
    Debug.Print CStr(x); " "; CStr(y); " "; CStr((Not (m + 1)) > 0); " "; CStr((m + 1) \ -2) ' expect-console: -2147483648 -32768 True 1073741824
    ' A For counter whose step passes the type's end.
    count = 0
    For c = 2147483640 To 2147483647 Step 5 ' expect-warning(11): For loop may never terminate
        count = count + 1
        If count > 3 Then Exit For
    Next
    Debug.Print CStr(count); " "; CStr(c) ' expect-console: 4 -2147483641
    count = 0
    For n = -32760 To -32768 Step -7 ' expect-warning(11): For loop may never terminate
        count = count + 1
        If count > 3 Then Exit For
    Next
    Debug.Print CStr(count); " "; CStr(n) ' expect-console: 4 32755
    count = 0
    For n = 32766 To 32767 ' expect-warning(11): For loop may never terminate
        count = count + 1
        If count > 3 Then Exit For
    Next
    Debug.Print CStr(count); " "; CStr(n) ' expect-console: 4 -32767
End Sub
