' One more and one less in a Bit or a Nibble wrap inside its own bits, the neighbours in
' the same byte unchanged: module-level variables packed together and locals, stepped
' from values that only the run-time knows.
Option Explicit

Public a As Nibble
Public b As Nibble
Public c As Bit
Public d As Bit

Sub Go(ByVal v As Nibble, ByVal t As Bit)
    Dim l As Nibble, m As Nibble, x As Bit, y As Bit
    a = v
    b = v
    c = t
    d = t
    l = v
    m = v
    x = t
    y = t
    a = a + 1
    b = 1 + b
    c = c + 1
    d = d + 1
    l = l + 1
    m = m + 1
    x = x + 1
    y = y + 1
    Debug.Print CStr(a); CStr(b); CStr(c); CStr(d); CStr(l); CStr(m); CStr(x); CStr(y); " ";
    a = a - 1
    b = b - 1
    c = c - 1
    d = d - 1
    l = l - 1
    m = m - 1
    x = x - 1
    y = y - 1
    Debug.Print CStr(a); CStr(b); CStr(c); CStr(d); CStr(l); CStr(m); CStr(x); CStr(y)
End Sub

Public Sub Main()
    Call Go(15, 1)                     ' expect-console: 00000000 151511151511
    Call Go(3, 0)                      ' expect-console: 44114411 33003300
End Sub
